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
// operations are the hardware's own. Every other format is held in a wider
// hardware type (below); each operation is done in that type and its result
// rounded to the format (format_rounding.h): see below why that is one
// rounding. In every other mode, in every format: the operation's exact
// result as two numbers of the type the format is held in (TwoSum's sum and
// error; for 1 / d, integers: exact_operations.h), rounded once by its
// digits (compare/formats/exact_rounding.h), from the format's facts alone
// (a custom format's set at run time). A rounded result of the holding type
// rounded again would be wrong there: a directed or stochastic rounding
// needs where the exact result lies between its neighbours, its digits
// beyond the holding type's.
//
// WHY ONE OPERATION OF THE HOLDING TYPE, ROUNDED ONCE, IS THE FORMAT'S
//
// The 16-bit formats, the 8-bit ones and tf32 are held in binary32 (q = 24
// bits), a custom format in binary64 (q = 53); each operation is done in
// the holding type and its result rounded to the format (format_rounding.h).
// For + - * / of two numbers of a format of p bits, an operation rounded to
// nearest in a format of q >= 2p + 2 bits, then rounded to nearest in p
// bits, is the correctly rounded p-bit operation: the double rounding is
// innocuous (S. A. Figueroa, "When is double rounding innocuous?", ACM
// SIGNUM Newsletter 30(3), 1995). binary32 has q = 24 >= 2p + 2 for
// binary16 and tf32 (p = 11: 24), bfloat16 (8: 18), e4m3 (4: 10) and e5m2
// (3: 8); binary64 has 53 >= 2p + 2 for every custom precision, p <= 25
// (custom_format.h). The theorem is one of significands (unbounded
// exponents); the ranges are what make it hold here:
//  * below: the methods use + and - (and the series term's 1 / i, i >= 1).
//    The exact sum or difference of two numbers of a format is a whole
//    multiple of its subnormal spacing (2^-24 for binary16, 2^-16 for
//    e5m2, 2^-9 for e4m3, 2^-133 for bfloat16, 2^-136 for tf32, at least
//    2^-1021 for a custom format), a multiple of the holding type's
//    (2^-149, 2^-1074), so where it lies in the format's subnormal range
//    it has fewer than p bits, is the holding type's number exactly, and
//    only the one rounding to the format happens (none, in fact: it is a
//    number of the format). A quotient 1 / m (m a number of p bits) lies
//    in the holding type's normal range (m <= 2^50 for the series'
//    i <= 10^15, or m infinite and the quotient 0); where it falls in the
//    format's subnormal range it is rounded there to p' < p bits, at a
//    spacing of its binade; a halfway point M of that rounding has at most
//    p' + 1 bits, and either 1 = M m exactly (the holding type holds M, and
//    the tie is decided as in one rounding) or |1 / m - M| >= M 2^-(p + p' + 2)
//    (1 - M m is a whole multiple of the last unit of M m), more than the
//    holding type's rounding error M 2^-q, as p + p' + 2 < 2p + 2 <= q: so
//    the first rounding never reaches or crosses a halfway point of the
//    second, and the two give the one rounding of 1 / m;
//  * above: binary16's, the 8-bit formats' and a custom format's numbers
//    stay far below the holding type's overflow (a custom EMAX <= 1022:
//    a sum below 2^1024 - 2^970). For bfloat16 and tf32, an exact result at
//    or above binary32's overflow threshold 2^128 - 2^103 gives binary32's
//    infinity, and it is above their thresholds 2^128 - 2^119 and
//    2^128 - 2^116 too, so infinity is right; below it, binary32's finite
//    result rounded to p bits is the result with unbounded exponent, and
//    the rounding makes it infinite exactly when it reaches 2^128, which is
//    IEEE 754's rule for overflow. e4m3 overflows where the result rounded
//    with unbounded exponent exceeds 448 (narrow_rounding.h), which binary32
//    always sees, as it does every result of the format's range.
// So each method, all of whose operations are + and -, runs in the format's
// own arithmetic exactly.
//
// Modes the argument covers: round to nearest, ties to even (the holding
// type's operation is the hardware's, and the theorem is one of two
// roundings to nearest).
#pragma once

#include <type_traits>

#include "base/arithmetic.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/methods/binary128_running_sum.h"
#include "compare/methods/custom_wider_sum.h"
#include "compare/methods/format_rounding.h"

// The types a format's values and its wider format's are held in.
template <number_format Format>
struct held_types;

template <>
struct held_types<number_format::fp32> {
    using value = binary32;
    using wide = double;
};

// The 16-bit formats, the 8-bit ones and tf32: held in binary32, which is
// also their wider format (number_format.h).
template <>
struct held_types<number_format::fp16> {
    using value = binary32;
    using wide = binary32;
};
template <>
struct held_types<number_format::bf16> : held_types<number_format::fp16> {};
template <>
struct held_types<number_format::e4m3> : held_types<number_format::fp16> {};
template <>
struct held_types<number_format::e5m2> : held_types<number_format::fp16> {};
template <>
struct held_types<number_format::tf32> : held_types<number_format::fp16> {};

// A custom format: held in binary64; its wider format binary32 or binary64
// by its facts (number_format.h), chosen with them at run time.
template <>
struct held_types<number_format::custom> {
    using value = double;
    using wide = double;
};

template <>
struct held_types<number_format::fp64> {
    using value = double;
    using wide = binary128;
};

// The running sum in the wider format W in a mode: to nearest W's own
// addition (for binary128, a library call, the integer steps where they
// give its result: binary128_running_sum.h); in another mode W's addition
// in that mode (binary128's integer steps again, which hold in every mode).
// A custom format's wider format is known at run time only
// (custom_wider_sum.h).
template <number_format Format, class W, rounding_mode Mode>
struct wide_sum_of {
    using type = mode_running_sum<W, Mode>;
};
template <number_format Format, rounding_mode Mode>
struct wide_sum_of<Format, binary128, Mode> {
    using type = basic_binary128_running_sum<Mode>;
};
template <rounding_mode Mode>
struct wide_sum_of<number_format::custom, double, Mode> {
    using type = custom_wider_sum<Mode>;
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
    using wide_sum = typename wide_sum_of<P.format, wide, P.mode>::type;

    // A custom format's facts are read where they were set (custom_format.h).
    static constexpr format_facts facts() { return P.facts(); }
    static constexpr format_facts wide_facts() { return P.facts().wider; }

    // Whether the operations are the hardware's own: binary32's and
    // binary64's to nearest.
    static constexpr bool hardware_operations =
        P.mode == hardware_mode && (P.format == number_format::fp32 || P.format == number_format::fp64);
    // Whether they are one operation of the holding type rounded to the
    // format (every other format to nearest: above).
    static constexpr bool held_then_format = P.mode == rounding_mode::nearest_even &&
                                             hardware_mode == rounding_mode::nearest_even && !hardware_operations;

    // A result of the holding type's operation to nearest rounded to the
    // format, where held_then_format.
    static value held_rounded(value x)
        requires(held_then_format)
    {
        static_assert(P.mode == rounding_mode::nearest_even && hardware_mode == rounding_mode::nearest_even,
                      "one operation of the holding type rounded once is the format's to nearest only (above)");
        if constexpr (P.format == number_format::custom) {
            return round_to_custom<P>(x);
        } else {
            return round_binary32_to<P>(x);
        }
    }

    static value add(value a, value b, draws& d) {
        if constexpr (hardware_operations) {
            return a + b;
        } else if constexpr (held_then_format) {
            return held_rounded(a + b);
        } else {
            return rounded_sum<P.mode>(a, b, facts(), d);
        }
    }
    static value sub(value a, value b, draws& d) {
        if constexpr (hardware_operations) {
            return a - b;
        } else if constexpr (held_then_format) {
            return held_rounded(a - b);
        } else {
            return rounded_difference<P.mode>(a, b, facts(), d);
        }
    }
    // 1 / denominator, the series' term, for a denominator >= 1 of the
    // format (or its infinity, or e4m3's NaN).
    static value reciprocal(value denominator, draws& d) {
        if constexpr (hardware_operations) {
            return value(1) / denominator;
        } else if constexpr (held_then_format) {
            return held_rounded(value(1) / denominator);
        } else {
            return rounded_reciprocal<P.mode>(denominator, facts(), d);
        }
    }
    // The integer i (exact in binary64: below 2^53) rounded to the format.
    static value of_integer(std::int64_t i, draws& d) {
        return static_cast<value>(round_double_to<P>(static_cast<double>(i), d));
    }

    // A number of `value` (any binary32 for the formats held in binary32,
    // any binary64 for a custom format) rounded to the format in a mode that
    // draws nothing; the format's own numbers stay as they are.
    static value round(value x)
        requires(!stochastic)
    {
        if constexpr (hardware_operations || P.format == number_format::fp32 || P.format == number_format::fp64) {
            return x;
        } else if constexpr (held_then_format) {
            return held_rounded(x);
        } else {
            no_draws none;
            return rounded_value<P.mode>(x, facts(), none);
        }
    }
    // A result in the wider format rounded to the format.
    static value narrow(wide x, draws& d) {
        if constexpr (held_then_format) {
            return held_rounded(x);  // a custom format's: a binary32 or binary64 number, rounded once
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
#define SUMERR_EVERY_ARITHMETIC(X)                                                                           \
    SUMERR_EVERY_MODE_OF(X, fp16) SUMERR_EVERY_MODE_OF(X, bf16) SUMERR_EVERY_MODE_OF(X, fp32)                \
        SUMERR_EVERY_MODE_OF(X, fp64) SUMERR_EVERY_MODE_OF(X, e4m3) SUMERR_EVERY_MODE_OF(X, e5m2)            \
            SUMERR_EVERY_MODE_OF(X, tf32) SUMERR_EVERY_MODE_OF(X, custom)

using binary32_arithmetic = format_arithmetic<binary32_nearest>;
using binary16_arithmetic = format_arithmetic<binary16_nearest>;
using bfloat16_arithmetic = format_arithmetic<bfloat16_nearest>;
using binary64_arithmetic = format_arithmetic<binary64_nearest>;
using e4m3_arithmetic = format_arithmetic<e4m3_nearest>;
using e5m2_arithmetic = format_arithmetic<e5m2_nearest>;
using tf32_arithmetic = format_arithmetic<tf32_nearest>;
using custom_arithmetic = format_arithmetic<custom_nearest>;

// The same in every mode that draws nothing (the runs of equal terms hold
// there).
#define SUMERR_DETERMINISTIC_MODES_OF(X, FORMAT) \
    X(FORMAT, nearest_even) X(FORMAT, toward_zero) X(FORMAT, upward) X(FORMAT, downward) X(FORMAT, to_odd)
#define SUMERR_EVERY_DETERMINISTIC_ARITHMETIC(X)                                                              \
    SUMERR_DETERMINISTIC_MODES_OF(X, fp16) SUMERR_DETERMINISTIC_MODES_OF(X, bf16)                             \
        SUMERR_DETERMINISTIC_MODES_OF(X, fp32) SUMERR_DETERMINISTIC_MODES_OF(X, fp64)                         \
            SUMERR_DETERMINISTIC_MODES_OF(X, e4m3) SUMERR_DETERMINISTIC_MODES_OF(X, e5m2)                     \
                SUMERR_DETERMINISTIC_MODES_OF(X, tf32) SUMERR_DETERMINISTIC_MODES_OF(X, custom)

// X(F) for the arithmetic F of every format to nearest: the one list the
// explicit instantiations of the shortcuts proved to nearest only name.
#define SUMERR_EVERY_NEAREST_ARITHMETIC(X)                                                                       \
    X(binary16_arithmetic) X(bfloat16_arithmetic) X(binary32_arithmetic) X(binary64_arithmetic)             \
        X(e4m3_arithmetic) X(e5m2_arithmetic) X(tf32_arithmetic) X(custom_arithmetic)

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
        case number_format::e4m3: return fn(e4m3_arithmetic{});
        case number_format::e5m2: return fn(e5m2_arithmetic{});
        case number_format::tf32: return fn(tf32_arithmetic{});
        case number_format::custom: return fn(custom_arithmetic{});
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
            case number_format::e4m3: return fn(format_arithmetic<arithmetic_policy{number_format::e4m3, m}>{});
            case number_format::e5m2: return fn(format_arithmetic<arithmetic_policy{number_format::e5m2, m}>{});
            case number_format::tf32: return fn(format_arithmetic<arithmetic_policy{number_format::tf32, m}>{});
            case number_format::custom: return fn(format_arithmetic<arithmetic_policy{number_format::custom, m}>{});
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
