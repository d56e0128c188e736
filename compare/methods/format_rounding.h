// Rounding to the companion's formats in a policy's mode, with IEEE 754's
// subnormals and overflow. binary16 and bfloat16 values are held in binary32
// (each is a binary32 number), binary64's in binary64.
#pragma once

#include "base/arithmetic.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/formats/exact_rounding.h"
#include "compare/formats/narrow_rounding.h"

// A binary32 value rounded to binary16 (11 bits, e_min -14, largest finite
// 65504) or to bfloat16 (8 bits, binary32's exponent range), by the bits of
// its encoding. A NaN stays a NaN (quiet), an infinity its infinity.
template <arithmetic_policy P>
binary32 round_binary32_to(binary32 x);

extern template binary32 round_binary32_to<binary16_nearest>(binary32);
extern template binary32 round_binary32_to<bfloat16_nearest>(binary32);

// A binary64 value rounded once to the format: for the 16-bit formats and
// binary32 a number held in binary32 (widened back to binary64 here), for
// binary64 the value itself. The integers of the series terms take this
// path (i is exact in binary64), and so do values read as binary64. A
// stochastic mode draws from `draws`.
template <arithmetic_policy P, class Draws>
inline double round_double_to(double x, Draws& draws) {
    if constexpr (P.format == number_format::fp64) {
        return x;
    } else if constexpr (P.format == number_format::fp32 && P.mode == hardware_mode) {
        // The conversion is the hardware's, in its mode.
        return static_cast<double>(static_cast<binary32>(x));
    } else if constexpr (P.mode == rounding_mode::nearest_even) {
        constexpr format_traits t = P.facts();
        return round_to_narrow_format<P.mode>(x, t.precision, t.min_exponent, t.max_exponent);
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
