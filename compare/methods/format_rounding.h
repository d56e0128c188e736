// Rounding to the companion's formats in a policy's mode, with IEEE 754's
// subnormals and overflow (e4m3's overflow is its NaN: narrow_rounding.h).
// The 16-bit and 8-bit formats' values and tf32's are held in binary32 (each
// is a binary32 number), binary64's and a custom format's in binary64.
#pragma once

#include "base/arithmetic.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/formats/exact_rounding.h"
#include "compare/formats/narrow_rounding.h"

// Whether the policy's format is held in binary32 without being binary32.
constexpr bool held_in_binary32(number_format f) {
    switch (f) {
        case number_format::fp16:
        case number_format::bf16:
        case number_format::e4m3:
        case number_format::e5m2:
        case number_format::tf32: return true;
        case number_format::fp32:
        case number_format::fp64:
        case number_format::custom: break;
    }
    return false;
}

// A binary32 value rounded to binary16 (11 bits, e_min -14, largest finite
// 65504), bfloat16 (8 bits, binary32's exponent range), e4m3, e5m2 or tf32,
// by the bits of its encoding. A NaN stays a NaN (quiet), an infinity its
// infinity (e4m3's NaN, which has none).
template <arithmetic_policy P>
binary32 round_binary32_to(binary32 x);

extern template binary32 round_binary32_to<binary16_nearest>(binary32);
extern template binary32 round_binary32_to<bfloat16_nearest>(binary32);
extern template binary32 round_binary32_to<e4m3_nearest>(binary32);
extern template binary32 round_binary32_to<e5m2_nearest>(binary32);
extern template binary32 round_binary32_to<tf32_nearest>(binary32);

// A binary64 value rounded once to the format of the facts `f` (at most 25
// bits, within binary64's normal range: custom_format.h), by the bits of its
// encoding as above. The same value as round_to_narrow_format (tested), in a
// few integer steps instead of its library calls.
template <rounding_mode Mode>
double round_binary64_to(double x, const format_facts& f);

extern template double round_binary64_to<rounding_mode::nearest_even>(double, const format_facts&);

// A binary64 value rounded once to the custom format the command line chose
// (custom_format.h), in the policy's mode.
template <arithmetic_policy P>
inline double round_to_custom(double x) {
    return round_binary64_to<P.mode>(x, custom_format_traits());
}

// A binary64 value rounded once to the format: for the formats held in
// binary32 and binary32 itself a number held in binary32 (widened back to
// binary64 here), for binary64 the value itself. The integers of the series
// terms take this path (i is exact in binary64), and so do values read as
// binary64. A stochastic mode draws from `draws`.
template <arithmetic_policy P, class Draws>
inline double round_double_to(double x, Draws& draws) {
    if constexpr (P.format == number_format::fp64) {
        return x;
    } else if constexpr (P.format == number_format::fp32 && P.mode == hardware_mode) {
        // The conversion is the hardware's, in its mode.
        return static_cast<double>(static_cast<binary32>(x));
    } else if constexpr (P.format == number_format::custom && P.mode == rounding_mode::nearest_even) {
        return round_to_custom<P>(x);
    } else if constexpr (P.mode == rounding_mode::nearest_even) {
        constexpr format_traits t = P.facts();
        return round_to_narrow_format<P.mode>(x, t);
    } else {
        return rounded_value<P.mode>(x, P.facts(), draws);
    }
}
template <arithmetic_policy P>
    requires(!is_stochastic(P.mode))
inline double round_double_to(double x) {
    no_draws none;
    return round_double_to<P>(x, none);
}
