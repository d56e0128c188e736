// An exact sum of binary32 values as an integer count of their smallest unit,
// and what is done with it: rounding it once to a binary format, comparing
// a rounded result with it.
#pragma once

#include <array>
#include <cstdint>

#include "base/arithmetic.h"

// The exact sum of finite binary32 terms: an integer count of 2^-149 (the
// unit of the smallest subnormal binary32), as a sign and a magnitude of 64-bit
// limbs, least significant first. 384 bits hold any sum of up to 2^62 terms
// (each below 2^128 = 2^277 units): 62 + 277 = 339 bits.
struct exact_fixed_sum {
    static constexpr int unit_exponent = -149;
    static constexpr int limb_count = 6;
    bool negative = false;
    std::array<std::uint64_t, limb_count> magnitude{};

    bool is_zero() const;
    // The number of significant bits of the magnitude (0 for zero).
    int bit_width() const;
    bool bit(int k) const;
    // Bits [low, low + 128) of the magnitude, as an integer.
    unsigned __int128 bits_from(int low) const;
};

// A finite binary32 value as a fixed sum (exact: every binary32 value is a
// whole count of 2^-149).
exact_fixed_sum fixed_sum_of(binary32 v);

// A finite binary128 value that is a whole count of 2^-149 below 2^383 (the
// exact sum of binary32 terms, wherever the binary128 sum of them never
// rounded) as a fixed sum. False, with `out` untouched, for any other value.
bool fixed_sum_of(binary128 v, exact_fixed_sum& out);

// a - b, exactly.
exact_fixed_sum difference(const exact_fixed_sum& a, const exact_fixed_sum& b);

// The sum rounded once to `precision` significant bits, to nearest, ties to
// even, with no result bit below 2^min_exponent (subnormal results): the
// result is +-significand * 2^exponent.
struct rounded_fixed_sum {
    bool negative;
    unsigned __int128 significand;  // below 2^precision; 0 for a zero sum
    int exponent;
};
rounded_fixed_sum rounded_to_precision(const exact_fixed_sum& sum, int precision, int min_exponent);

// The sum times 2^scale, rounded to binary64 (to nearest, ties to even; an
// infinity beyond its range).
double to_binary64(const exact_fixed_sum& sum, int scale = 0);

// The exact sum rounded once to binary128, to nearest, ties to even. A zero
// sum is -0 only when `all_negative_zero`.
binary128 rounded_to_binary128(const exact_fixed_sum& sum, bool all_negative_zero);

// The exact sum rounded once to binary32, to nearest, ties to even, an
// infinity beyond binary32's range; a zero sum is +0.
binary32 rounded_to_binary32(const exact_fixed_sum& sum);
