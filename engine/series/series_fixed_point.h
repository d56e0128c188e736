// The exact sum of series terms in fixed point: int64 in units of 2^-53.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// WHY THE FIXED POINT IS EXACT
//
// Units. For i <= 10^9 < 2^30, binary32(i) <= 2^30, so every term magnitude
// x = 1 / binary32(i) lies in [2^-30, 1]; a binary32 value there is an
// integer multiple of its ulp, at least 2^-30 * 2^-23 = 2^-53. So every sum
// of terms, exactly formed, is an integer multiple of 2^-53.
//
// Range. Every partial sum of either series up to 10^9 terms, and every sum
// of a part of its terms, is at most the harmonic number H(10^9) < 22 < 2^5
// in magnitude: in units of 2^-53 an integer below 2^58. So a binary64 value
// that holds such a sum exactly (the code that forms one proves it exact)
// converts to int64 exactly, times 2^53 being a change of exponent, and such
// integers add in int64 without overflow.
//
// The rule. The exact sum as the table's rule writes it (binary128 from +0,
// one widened term at a time) never rounds: every partial sum of it is such
// a multiple of 2^-53 below 2^5, 58 significant bits of binary128's 113. Its
// result is the exact sum, which the fixed-point total holds and
// binary128_from_fixed gives back exactly.
inline constexpr int series_fixed_shift = 53;

// Internal linkage: files compiled for AVX2 use it too, and must not share a
// function with the others.
namespace {

// A sum of series terms held exactly in binary64, in units of 2^-53.
inline std::int64_t series_fixed_from(double exact_sum) {
    constexpr double scale = static_cast<double>(std::int64_t{1} << series_fixed_shift);
    return static_cast<std::int64_t>(exact_sum * scale);
}

}  // namespace

// A fixed-point sum as binary128, exactly (at most 63 significant bits,
// scaled by a power of two far inside binary128's range).
binary128 binary128_from_fixed(std::int64_t fixed);
