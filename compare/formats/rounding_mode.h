// The rounding modes the companion can sum in, and what each mode decides:
// which neighbour a value that is no number of the format goes to, and what
// a result beyond the format's range becomes. Every rounding the companion
// does by hand (the narrow formats, the reference, the wider sums' integer
// steps) asks here, and every shortcut whose proof holds in some modes only
// checks the mode in force where its code begins.
#pragma once

#include <type_traits>

enum class rounding_mode {
    nearest_even,  // to the nearest number, a tie to the one with an even significand (IEEE 754's default)
};

// The mode the processor rounds in: set at start-up
// (recio/platform/floating_point_env.h) and never changed. An operation of a
// format the hardware has (binary32, binary64, and binary128 in GCC's
// library, which follows the same setting) is rounded in it and in no other,
// so only a policy with this mode may leave those operations to the
// hardware; another mode needs operations of its own.
inline constexpr rounding_mode hardware_mode = rounding_mode::nearest_even;

// What cutting a magnitude to its kept part q dropped: half a unit of q
// (the first bit dropped), and any bit below that.
struct dropped_bits {
    bool half;
    bool below_half;
};

// Whether a value of sign `negative`, cut to the magnitude q (of which only
// the parity is needed), rounds to q + 1 units instead: the one rule of each
// mode for every rounding done by hand. Written with & and | so that it costs
// no branch where it stands in a loop.
constexpr bool rounds_up(rounding_mode mode, dropped_bits dropped, bool q_odd, bool negative) {
    static_cast<void>(negative);  // (the directed modes will need it)
    switch (mode) {
        case rounding_mode::nearest_even: break;
    }
    // Above half a unit, up; below, down; a tie to the even neighbour.
    return dropped.half & (dropped.below_half | q_odd);
}

// Whether a result whose magnitude, rounded as if the exponent had no bound,
// reaches the format's overflow threshold (format_facts::overflow_exponent)
// becomes an infinity of its sign (IEEE 754: in the nearest modes always;
// in the directed modes only toward that infinity, the largest finite
// number otherwise).
constexpr bool overflows_to_infinity(rounding_mode mode, bool negative) {
    static_cast<void>(negative);
    switch (mode) {
        case rounding_mode::nearest_even: break;
    }
    return true;
}

// fn(mode) with the mode as a compile-time constant
// (std::integral_constant), for a rounding chosen at run time from a
// policy that is run-time data (a row's figures, a list's reading): the one
// switch from a mode to the code compiled for it.
template <class Fn>
constexpr decltype(auto) with_mode(rounding_mode mode, Fn&& fn) {
    switch (mode) {
        case rounding_mode::nearest_even: break;
    }
    return fn(std::integral_constant<rounding_mode, rounding_mode::nearest_even>{});
}
