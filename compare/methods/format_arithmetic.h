// The arithmetic of a policy (a format and a rounding mode,
// compare/formats/arithmetic_policy.h) the methods run in: a type for its
// values, the rounding of an exact-or-wider result to it, and the next wider
// format with the rounding from it and a running sum in it (for the "wider"
// method). Every method is a template on it (accumulators.h), so the policy
// is a compile-time parameter of every loop.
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

// The types a format's values and its wider format's are held in, and the
// running sum in the wider format.
template <number_format Format>
struct held_types;

template <>
struct held_types<number_format::fp32> {
    using value = binary32;
    using wide = double;
    using wide_sum = plain_running_sum<wide>;
};

// The 16-bit formats, the 8-bit ones and tf32: held in binary32, which is
// also their wider format (number_format.h).
template <>
struct held_types<number_format::fp16> {
    using value = binary32;
    using wide = binary32;
    using wide_sum = plain_running_sum<wide>;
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
    using wide_sum = custom_wider_sum;
};

template <>
struct held_types<number_format::fp64> {
    using value = double;
    using wide = binary128;
    // binary128's addition is a library call: integer steps where they give
    // its result (binary128_running_sum.h).
    using wide_sum = binary128_running_sum;
};

template <arithmetic_policy P>
struct format_arithmetic : held_types<P.format> {
    using value = typename held_types<P.format>::value;
    using wide = typename held_types<P.format>::wide;
    static constexpr arithmetic_policy policy = P;
    static constexpr number_format format = P.format;
    static constexpr rounding_mode mode = P.mode;
    static_assert(P.format != number_format::fp64 || P.mode == binary128_running_sum::proved_for,
                  "the wider sum's integer steps are binary128's own addition in this mode only");

    // An operation's result, done in `value` (binary32 for the formats held
    // in it, binary64 for a custom format), rounded to the format.
    static value round(value x) {
        if constexpr (P.format == number_format::custom) {
            static_assert(P.mode == rounding_mode::nearest_even && hardware_mode == rounding_mode::nearest_even,
                          "one binary64 operation rounded once is the format's operation to nearest only (above)");
            return round_to_custom<P>(x);
        } else if constexpr (std::is_same_v<value, binary32> && P.format != number_format::fp32) {
            static_assert(P.mode == rounding_mode::nearest_even && hardware_mode == rounding_mode::nearest_even,
                          "one binary32 operation rounded once is the format's operation to nearest only (above)");
            return round_binary32_to<P>(x);
        } else {
            // binary32's and binary64's operations are the hardware's own.
            static_assert(P.mode == hardware_mode, "the hardware's operations round in its own mode only");
            return x;
        }
    }
    // A result in the wider format rounded to the format.
    static value narrow(wide x) {
        if constexpr (P.format == number_format::custom) {
            return round_to_custom<P>(x);  // a binary32 or binary64 number, rounded once
        } else if constexpr (std::is_same_v<wide, binary32>) {
            return round_binary32_to<P>(x);
        } else {
            // binary64 to binary32 and binary128 to binary64 are the
            // hardware's conversions (GCC's library's for binary128, in the
            // same mode), each rounded once.
            static_assert(P.mode == hardware_mode, "the hardware's conversions round in its own mode only");
            return static_cast<value>(x);
        }
    }
};

using binary32_arithmetic = format_arithmetic<binary32_nearest>;
using binary16_arithmetic = format_arithmetic<binary16_nearest>;
using bfloat16_arithmetic = format_arithmetic<bfloat16_nearest>;
using binary64_arithmetic = format_arithmetic<binary64_nearest>;
using e4m3_arithmetic = format_arithmetic<e4m3_nearest>;
using e5m2_arithmetic = format_arithmetic<e5m2_nearest>;
using tf32_arithmetic = format_arithmetic<tf32_nearest>;
using custom_arithmetic = format_arithmetic<custom_nearest>;

// X(F) for the arithmetic F of every format: the one list the explicit
// instantiations of the methods and their shortcuts name.
#define SUMERR_FOR_EVERY_ARITHMETIC(X)                                                                       \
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

// a + b and a - b in the format F.
template <class F>
inline typename F::value add(typename F::value a, typename F::value b) {
    return F::round(a + b);
}
template <class F>
inline typename F::value sub(typename F::value a, typename F::value b) {
    return F::round(a - b);
}
