// The arithmetic of a policy (a format and a rounding mode,
// compare/formats/arithmetic_policy.h) the methods run in: a type for its
// values, the rounding of an exact-or-wider result to it, and the next wider
// format with the rounding from it and a running sum in it (for the "wider"
// method). Every method is a template on it (accumulators.h), so the policy
// is a compile-time parameter of every loop.
//
// WHY ONE BINARY32 OPERATION, ROUNDED ONCE, IS A BINARY16 (BFLOAT16) OPERATION
//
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

// The 16-bit formats: held in binary32, which is also their wider format.
template <>
struct held_types<number_format::fp16> {
    using value = binary32;
    using wide = binary32;
    using wide_sum = plain_running_sum<wide>;
};
template <>
struct held_types<number_format::bf16> : held_types<number_format::fp16> {};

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

    // An operation's result, done in `value` (binary32 for the 16-bit
    // formats), rounded to the format.
    static value round(value x) {
        if constexpr (std::is_same_v<value, binary32> && P.format != number_format::fp32) {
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
        if constexpr (std::is_same_v<wide, binary32>) {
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

// a + b and a - b in the format F.
template <class F>
inline typename F::value add(typename F::value a, typename F::value b) {
    return F::round(a + b);
}
template <class F>
inline typename F::value sub(typename F::value a, typename F::value b) {
    return F::round(a - b);
}
