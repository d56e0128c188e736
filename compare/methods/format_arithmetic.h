// The arithmetic of a policy (a format and a rounding mode,
// compare/formats/arithmetic_policy.h) the methods run in: a type for its
// values, its operations, each the exact result rounded once in the mode,
// and the next wider format with the rounding from it and a running sum in
// it (for the "wider" method). Every method is a template on it
// (accumulators.h), so the policy is a compile-time parameter of every loop.
// A stochastic mode's roundings draw random bits: each operation takes the
// draws of the method it belongs to (`draws`, an empty object in the other
// modes; compare/formats/random_draws.h).
//
// HOW EACH OPERATION IS ROUNDED ONCE
//
// To nearest, ties to even (the hardware's mode): binary32's and binary64's
// operations are the hardware's own. The 16-bit formats are held in
// binary32; each operation is done in binary32 and its result rounded to
// the format (format_rounding.h): see below why that is one rounding.
// In every other mode, in every format: the operation's exact result as two
// numbers of the type the format is held in (TwoSum's sum and error; for
// 1 / d, integers: exact_operations.h), rounded once by its digits
// (compare/formats/exact_rounding.h). A rounded binary32 result rounded again would be
// wrong there: a directed or stochastic rounding needs where the exact
// result lies between its neighbours, its digits beyond binary32's.
//
// WHY ONE BINARY32 OPERATION, ROUNDED ONCE, IS A BINARY16 (BFLOAT16) OPERATION
// The 16-bit formats are held in binary32; each operation is done in
// binary32 and its result rounded to the format (format_rounding.h). For
// + - * / of two numbers of a format of p bits, an operation rounded to
// nearest in a format of q >= 2p + 2 bits, then rounded to nearest in p
// bits, is the correctly rounded p-bit operation: the double rounding is
// innocuous (S. A. Figueroa, "When is double rounding innocuous?", ACM
// SIGNUM Newsletter 30(3), 1995). binary32 has q = 24 >= 2 * 11 + 2 = 24
// (binary16) and >= 2 * 8 + 2 = 18 (bfloat16). The theorem is one of
// significands (unbounded exponents); the ranges are what make it hold here:
//  * below: the methods use + and - (and the series term's 1 / i, i >= 1,
//    whose quotient lies far inside the normal range). The exact sum or
//    difference of two numbers of a format is a whole multiple of its
//    subnormal spacing (2^-24 for binary16, 2^-133 for bfloat16), so where it
//    lies below 2^-126 it is a binary32 subnormal exactly, and only the one
//    rounding to the format happens; above 2^-126 binary32 has all 24 bits;
//  * above: binary16's numbers stay far below binary32's overflow. For
//    bfloat16, an exact result at or above binary32's overflow threshold
//    2^128 - 2^103 gives binary32's infinity, and it is above bfloat16's
//    threshold 2^128 - 2^119 too, so infinity is right; below it, binary32's
//    finite result rounded to 8 bits is the bfloat16 result with unbounded
//    exponent, and round_to_bfloat16 makes it infinite exactly when it
//    reaches 2^128, which is IEEE 754's rule for overflow.
// So each method, all of whose operations are + and -, runs in the format's
// own arithmetic exactly.
//
// Modes the argument covers: round to nearest, ties to even (the binary32
// operation is the hardware's, and the theorem is one of two roundings to
// nearest).
#pragma once

#include <type_traits>

#include "base/arithmetic.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/methods/binary128_running_sum.h"
#include "compare/methods/format_rounding.h"

// The types a format's values and its wider format's are held in.
template <number_format Format>
struct held_types;

template <>
struct held_types<number_format::fp32> {
    using value = binary32;
    using wide = double;
};

// The 16-bit formats: held in binary32, which is also their wider format.
template <>
struct held_types<number_format::fp16> {
    using value = binary32;
    using wide = binary32;
};
template <>
struct held_types<number_format::bf16> : held_types<number_format::fp16> {};

template <>
struct held_types<number_format::fp64> {
    using value = double;
    using wide = binary128;
};

// The running sum in the wider format W in a mode: to nearest W's own
// addition (for binary128, a library call, the integer steps where they
// give its result: binary128_running_sum.h); in another mode W's addition
// in that mode (binary128's integer steps again, which hold in every mode).
template <class W, rounding_mode Mode>
struct wide_sum_of {
    using type = mode_running_sum<W, Mode>;
};
template <rounding_mode Mode>
struct wide_sum_of<binary128, Mode> {
    using type = basic_binary128_running_sum<Mode>;
};

template <arithmetic_policy P>
struct format_arithmetic : held_types<P.format> {
    using value = typename held_types<P.format>::value;
    using wide = typename held_types<P.format>::wide;
    static constexpr arithmetic_policy policy = P;
    static constexpr number_format format = P.format;
    static constexpr rounding_mode mode = P.mode;
    static constexpr bool stochastic = is_stochastic(P.mode);
    using draws = std::conditional_t<stochastic, random_draws, no_draws>;
    using wide_sum = typename wide_sum_of<wide, P.mode>::type;

    static constexpr format_facts facts() { return P.facts(); }
    static constexpr format_facts wide_facts() { return P.facts().wider; }

    // Whether the operations are the hardware's own: binary32's and
    // binary64's to nearest.
    static constexpr bool hardware_operations =
        P.mode == hardware_mode && (P.format == number_format::fp32 || P.format == number_format::fp64);
    // Whether they are one binary32 operation rounded to the format (the
    // 16-bit formats to nearest: above).
    static constexpr bool binary32_then_format =
        P.mode == rounding_mode::nearest_even && hardware_mode == rounding_mode::nearest_even &&
        std::is_same_v<value, binary32> && P.format != number_format::fp32;

    static value add(value a, value b, draws& d) {
        if constexpr (hardware_operations) {
            return a + b;
        } else if constexpr (binary32_then_format) {
            return round_binary32_to<P>(a + b);
        } else {
            return rounded_sum<P.mode>(a, b, facts(), d);
        }
    }
    static value sub(value a, value b, draws& d) {
        if constexpr (hardware_operations) {
            return a - b;
        } else if constexpr (binary32_then_format) {
            return round_binary32_to<P>(a - b);
        } else {
            return rounded_difference<P.mode>(a, b, facts(), d);
        }
    }
    // 1 / denominator, the series' term, for a denominator >= 1 of the
    // format (or its infinity).
    static value reciprocal(value denominator, draws& d) {
        if constexpr (hardware_operations) {
            return value(1) / denominator;
        } else if constexpr (binary32_then_format) {
            return round_binary32_to<P>(binary32(1) / denominator);
        } else {
            return rounded_reciprocal<P.mode>(denominator, facts(), d);
        }
    }
    // The integer i (exact in binary64: below 2^53) rounded to the format.
    static value of_integer(std::int64_t i, draws& d) {
        return static_cast<value>(round_double_to<P>(static_cast<double>(i), d));
    }

    // A number of `value` (any binary32 for the 16-bit formats) rounded to
    // the format in a mode that draws nothing; the format's own numbers
    // stay as they are.
    static value round(value x)
        requires(!stochastic)
    {
        if constexpr (std::is_same_v<value, binary32> && P.format != number_format::fp32) {
            if constexpr (binary32_then_format) {
                return round_binary32_to<P>(x);
            } else {
                no_draws none;
                return rounded_value<P.mode>(x, facts(), none);
            }
        } else {
            return x;
        }
    }
    // A result in the wider format rounded to the format.
    static value narrow(wide x, draws& d) {
        if constexpr (binary32_then_format) {
            return round_binary32_to<P>(x);
        } else if constexpr (P.mode == hardware_mode) {
            // binary64 to binary32 and binary128 to binary64 are the
            // hardware's conversions (GCC's library's for binary128, in the
            // same mode), each rounded once.
            return static_cast<value>(x);
        } else {
            return static_cast<value>(rounded_value<P.mode>(x, facts(), d));
        }
    }
    static value narrow(wide x)
        requires(!stochastic)
    {
        no_draws none;
        return narrow(x, none);
    }
};

// The arithmetic of a format in a mode, by their names.
template <number_format Format, rounding_mode Mode>
using arithmetic_in = format_arithmetic<arithmetic_policy{Format, Mode}>;

// X(FORMAT, MODE) for every format in every mode (the enumerators' names):
// the explicit instantiations of what the methods compile apart.
#define SUMERR_EVERY_MODE_OF(X, FORMAT)                                                                     \
    X(FORMAT, nearest_even) X(FORMAT, toward_zero) X(FORMAT, upward) X(FORMAT, downward) X(FORMAT, to_odd) \
        X(FORMAT, stochastic) X(FORMAT, stochastic_equal)
#define SUMERR_EVERY_ARITHMETIC(X) \
    SUMERR_EVERY_MODE_OF(X, fp16) SUMERR_EVERY_MODE_OF(X, bf16) SUMERR_EVERY_MODE_OF(X, fp32) SUMERR_EVERY_MODE_OF(X, fp64)

using binary32_arithmetic = format_arithmetic<binary32_nearest>;
using binary16_arithmetic = format_arithmetic<binary16_nearest>;
using bfloat16_arithmetic = format_arithmetic<bfloat16_nearest>;
using binary64_arithmetic = format_arithmetic<binary64_nearest>;

// fn(F{}) with F the arithmetic of `format` in the companion's mode
// (policy_of): the one switch from a format chosen at run time to the code
// compiled for it.
template <class Fn>
decltype(auto) with_arithmetic_of(number_format format, Fn&& fn) {
    switch (format) {
        case number_format::fp16: return fn(binary16_arithmetic{});
        case number_format::bf16: return fn(bfloat16_arithmetic{});
        case number_format::fp32: break;
        case number_format::fp64: return fn(binary64_arithmetic{});
    }
    return fn(binary32_arithmetic{});
}

// fn(F{}) with F the arithmetic of `policy`: every format in every mode.
template <class Fn>
decltype(auto) with_arithmetic_of(arithmetic_policy policy, Fn&& fn) {
    return with_mode(policy.mode, [&](auto mode) -> decltype(auto) {
        constexpr rounding_mode m = decltype(mode)::value;
        switch (policy.format) {
            case number_format::fp16: return fn(format_arithmetic<arithmetic_policy{number_format::fp16, m}>{});
            case number_format::bf16: return fn(format_arithmetic<arithmetic_policy{number_format::bf16, m}>{});
            case number_format::fp32: break;
            case number_format::fp64: return fn(format_arithmetic<arithmetic_policy{number_format::fp64, m}>{});
        }
        return fn(format_arithmetic<arithmetic_policy{number_format::fp32, m}>{});
    });
}

// a + b and a - b in the format F, drawing from `d` in a stochastic mode.
template <class F>
inline typename F::value add(typename F::value a, typename F::value b, typename F::draws& d) {
    return F::add(a, b, d);
}
template <class F>
inline typename F::value sub(typename F::value a, typename F::value b, typename F::draws& d) {
    return F::sub(a, b, d);
}
// The same in a mode that draws nothing.
template <class F>
    requires(!F::stochastic)
inline typename F::value add(typename F::value a, typename F::value b) {
    typename F::draws none;
    return F::add(a, b, none);
}
template <class F>
    requires(!F::stochastic)
inline typename F::value sub(typename F::value a, typename F::value b) {
    typename F::draws none;
    return F::sub(a, b, none);
}
