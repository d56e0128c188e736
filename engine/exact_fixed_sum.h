// An exact sum of binary values as an integer count of their smallest unit,
// and what is done with it: rounding it once to a binary format, comparing
// a rounded result with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/arithmetic.h"

// An exact sum as a sign and a magnitude: an integer count of 2^UnitExponent
// in 64-bit limbs, least significant first.
template <int UnitExponent, std::size_t Limbs>
struct fixed_point_sum {
    static constexpr int unit_exponent = UnitExponent;
    static constexpr std::size_t limb_count = Limbs;
    bool negative = false;
    std::array<std::uint64_t, Limbs> magnitude{};

    friend bool operator==(const fixed_point_sum&, const fixed_point_sum&) = default;

    bool is_zero() const;
    // The number of significant bits of the magnitude (0 for zero).
    int bit_width() const;
    bool bit(int k) const;
    // Bits [low, low + 128) of the magnitude, as an integer.
    unsigned __int128 bits_from(int low) const;
};

// The exact sum of finite binary32 terms: a count of 2^-149 (the unit of the
// smallest subnormal binary32). 384 bits hold any sum of up to 2^62 terms
// (each below 2^128 = 2^277 units): 62 + 277 = 339 bits.
using exact_fixed_sum = fixed_point_sum<-149, 6>;

// The exact sum of finite binary64 terms (binary32's and the 16-bit
// formats' among them): a count of 2^-1074 (the unit of the smallest
// subnormal binary64). Each term is below 2^1024 = 2^2098 units, so any sum
// of up to 2^62 terms stays below 2^2160, and 34 limbs (2176 bits) hold it
// with room for a sign when it is kept in two's complement.
using binary64_fixed_sum = fixed_point_sum<-1074, 34>;

// A finite binary32 value as a fixed sum (exact: every binary32 value is a
// whole count of 2^-149).
exact_fixed_sum fixed_sum_of(binary32 v);

// A finite binary128 value that is a whole count of the unit below 2^(64
// Limbs - 1) units (the exact sum of binary32 terms, wherever the binary128
// sum of them never rounded; every finite binary64 value in the binary64
// fixed point) as a fixed sum. False, with `out` untouched, for any other
// value.
template <class Sum>
bool fixed_sum_of(binary128 v, Sum& out);

// The binary32 fixed point's sum in the binary64 fixed point (exact: a count
// of 2^-149 is 2^925 times as many counts of 2^-1074, and 339 + 925 bits fit).
binary64_fixed_sum widened(const exact_fixed_sum& sum);

// a - b, exactly (both below 2^(64 Limbs - 2) units, as every sum of terms of
// the fixed point is).
template <class Sum>
Sum difference(const Sum& a, const Sum& b);

// The sum rounded once to `precision` significant bits, to nearest, ties to
// even, with no result bit below 2^min_exponent (subnormal results): the
// result is +-significand * 2^exponent.
struct rounded_fixed_sum {
    bool negative;
    unsigned __int128 significand;  // below 2^precision; 0 for a zero sum
    int exponent;
};
template <class Sum>
rounded_fixed_sum rounded_to_precision(const Sum& sum, int precision, int min_exponent);

// The same cut, not rounded: the kept bits (+-significand * 2^exponent,
// toward zero) and what was cut off them, for a rounding of another rule
// (rounded_up gives its result).
struct truncated_fixed_sum {
    rounded_fixed_sum kept;
    bool half_dropped;      // the first bit cut off: half a unit of the kept significand
    bool more_dropped;      // any bit below it
};
template <class Sum>
truncated_fixed_sum truncated_to_precision(const Sum& sum, int precision, int min_exponent);

// The kept bits of `t`, one unit larger in magnitude where `up`: a carry to
// 2^precision is the next binade's smallest significand.
rounded_fixed_sum rounded_up(const truncated_fixed_sum& t, bool up, int precision);

// The sum times 2^scale, rounded to binary64 (to nearest, ties to even; an
// infinity beyond its range).
template <class Sum>
double to_binary64(const Sum& sum, int scale = 0);

// The exact sum rounded once to binary128, to nearest, ties to even. A zero
// sum is -0 only when `all_negative_zero`.
template <class Sum>
binary128 rounded_to_binary128(const Sum& sum, bool all_negative_zero);

// The exact sum rounded once to binary32, to nearest, ties to even, an
// infinity beyond binary32's range; a zero sum is +0.
binary32 rounded_to_binary32(const exact_fixed_sum& sum);
