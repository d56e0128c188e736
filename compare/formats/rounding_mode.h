// The rounding modes the companion can sum in, and what each mode decides:
// which neighbour a value that is no number of the format goes to, and what
// a result beyond the format's range becomes. Every rounding the companion
// does by hand (the narrow formats, the reference, the wider sums' integer
// steps, every operation outside round to nearest) asks here, and every
// shortcut whose proof holds in some modes only checks the mode in force
// where its code begins.
#pragma once

#include <string_view>
#include <type_traits>

enum class rounding_mode {
    nearest_even,      // to the nearest number, a tie to the one with an even significand (IEEE 754's default)
    toward_zero,       // to the neighbour nearer zero (IEEE 754's roundTowardZero)
    upward,            // to the neighbour toward +infinity (roundTowardPositive)
    downward,          // to the neighbour toward -infinity (roundTowardNegative)
    to_odd,            // to the neighbour whose significand is odd (a cut value with its last bit set when inexact)
    stochastic,        // up in magnitude with probability (|x| - lower neighbour) / spacing
    stochastic_equal,  // either neighbour with probability 1/2
};

// Every mode, in the order --help names them, with its name on the command
// line and in the outputs.
struct rounding_mode_name {
    rounding_mode mode;
    const char* name;
};
inline constexpr rounding_mode_name rounding_mode_names[] = {
    {rounding_mode::nearest_even, "nearest"},   {rounding_mode::toward_zero, "toward-zero"},
    {rounding_mode::upward, "up"},              {rounding_mode::downward, "down"},
    {rounding_mode::to_odd, "odd"},             {rounding_mode::stochastic, "stochastic"},
    {rounding_mode::stochastic_equal, "stochastic-equal"},
};

constexpr const char* name_of(rounding_mode mode) {
    for (const rounding_mode_name& n : rounding_mode_names)
        if (n.mode == mode) return n.name;
    return "";
}

// The mode --rounding names, or false.
constexpr bool rounding_mode_named(std::string_view name, rounding_mode& out) {
    for (const rounding_mode_name& n : rounding_mode_names) {
        if (name == n.name) {
            out = n.mode;
            return true;
        }
    }
    return false;
}

// Whether a mode draws random bits for its roundings (otherwise a value and
// a mode decide the result).
constexpr bool is_stochastic(rounding_mode mode) {
    switch (mode) {
        case rounding_mode::nearest_even:
        case rounding_mode::toward_zero:
        case rounding_mode::upward:
        case rounding_mode::downward:
        case rounding_mode::to_odd: return false;
        case rounding_mode::stochastic:
        case rounding_mode::stochastic_equal: break;
    }
    return true;
}

// The mode the processor rounds in: set at start-up
// (recio/platform/floating_point_env.h) and never changed. An operation of a
// format the hardware has (binary32, binary64, and binary128 in GCC's
// library, which follows the same setting) is rounded in it and in no other,
// so only a policy with this mode may leave those operations to the
// hardware; another mode needs operations of its own
// (compare/formats/exact_rounding.h).
inline constexpr rounding_mode hardware_mode = rounding_mode::nearest_even;

// What cutting a magnitude to its kept part q dropped: half a unit of q
// (the first bit dropped), and any bit below that.
struct dropped_bits {
    bool half;
    bool below_half;
};

// Whether a value of sign `negative`, cut to the magnitude q (of which only
// the parity is needed), rounds to q + 1 units instead: the one rule of each
// deterministic mode for every rounding done by hand. Written with & and |
// so that it costs no branch where it stands in a loop. The stochastic
// modes decide with random bits (exact_rounding.h); asked here, they give
// the cut value (toward zero), which no rounding of theirs takes.
constexpr bool rounds_up(rounding_mode mode, dropped_bits dropped, bool q_odd, bool negative) {
    const bool inexact = dropped.half | dropped.below_half;
    switch (mode) {
        case rounding_mode::nearest_even: break;
        // The directed modes take the neighbour of larger magnitude exactly
        // when that is their direction from the value.
        case rounding_mode::toward_zero: return false;
        case rounding_mode::upward: return inexact & !negative;
        case rounding_mode::downward: return inexact & negative;
        // Of the two neighbours of an inexact value, the one with the odd
        // significand: q + 1 when q is even.
        case rounding_mode::to_odd: return inexact & !q_odd;
        case rounding_mode::stochastic:
        case rounding_mode::stochastic_equal: return false;
    }
    // Above half a unit, up; below, down; a tie to the even neighbour.
    return dropped.half & (dropped.below_half | q_odd);
}

// Whether a result whose magnitude, rounded as if the exponent had no bound,
// reaches the format's overflow threshold (format_facts::overflow_exponent)
// becomes an infinity of its sign (IEEE 754: in the nearest mode always; in
// the directed modes only toward that infinity, the largest finite number
// otherwise). Round to odd cuts the value and sets its last bit, which
// beyond the range is the largest finite number (its significand is odd);
// a stochastic rounding that went up has gone to 2^(e_max + 1), no number
// of the format: the infinity, as to nearest.
constexpr bool overflows_to_infinity(rounding_mode mode, bool negative) {
    switch (mode) {
        case rounding_mode::nearest_even: break;
        case rounding_mode::toward_zero: return false;
        case rounding_mode::upward: return !negative;
        case rounding_mode::downward: return negative;
        case rounding_mode::to_odd: return false;
        case rounding_mode::stochastic:
        case rounding_mode::stochastic_equal: break;
    }
    return true;
}

// The sign of an exact zero sum of two operands that are not both zeros of
// one sign (x + (-x), +0 + -0): -0 toward -infinity, +0 in every other mode
// (IEEE 754, 6.3; the stochastic modes and round to odd take +0 as every
// mode but one does).
constexpr bool exact_zero_is_negative(rounding_mode mode) { return mode == rounding_mode::downward; }

// fn(mode) with the mode as a compile-time constant
// (std::integral_constant), for a rounding chosen at run time from a
// policy that is run-time data (a row's figures, a list's reading): the one
// switch from a mode to the code compiled for it.
template <class Fn>
constexpr decltype(auto) with_mode(rounding_mode mode, Fn&& fn) {
    using M = rounding_mode;
    switch (mode) {
        case M::nearest_even: break;
        case M::toward_zero: return fn(std::integral_constant<M, M::toward_zero>{});
        case M::upward: return fn(std::integral_constant<M, M::upward>{});
        case M::downward: return fn(std::integral_constant<M, M::downward>{});
        case M::to_odd: return fn(std::integral_constant<M, M::to_odd>{});
        case M::stochastic: return fn(std::integral_constant<M, M::stochastic>{});
        case M::stochastic_equal: return fn(std::integral_constant<M, M::stochastic_equal>{});
    }
    return fn(std::integral_constant<M, M::nearest_even>{});
}
