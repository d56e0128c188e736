// Non-negative rational numbers held exactly, for the figures formed from
// exact sums (a ratio of two sums, a bound that is a closed formula in them,
// a count and a unit roundoff): every step exact, the one rounding that of
// to_binary64 at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/exact_fixed_sum.h"
#include "engine/wide_integer.h"

// numerator / denominator * 2^exponent, the denominator never 0. 48 limbs
// (3072 bits) hold every figure's operands with room to spare: an exact sum
// is below 2^2160 units of 2^-1074 (exact_fixed_sum.h), every other operand
// below 2^128, and the widest formula (compare/figures/error_bounds.cc says
// which) stays below 2^2700. A step whose result would not fit stops the
// process (std::abort): a formula wider than this, a fault of the program.
struct exact_ratio {
    static constexpr std::size_t limbs = 48;
    wide_integer<limbs> numerator{};
    wide_integer<limbs> denominator{1};
    int exponent = 0;
};

// k * 2^exponent.
exact_ratio ratio_of(unsigned __int128 k, int exponent = 0);

// |x| for a finite binary64 value x, exactly (its significand times a power
// of two); 0 for an infinity or a NaN.
exact_ratio magnitude_of(double x);

// |sum|, exactly: its count of units of 2^unit_exponent.
template <class Sum>
exact_ratio magnitude_of(const Sum& sum) {
    static_assert(Sum::limb_count <= exact_ratio::limbs);
    exact_ratio r;
    for (std::size_t k = 0; k < Sum::limb_count; ++k) r.numerator[k] = sum.magnitude[k];
    r.exponent = Sum::unit_exponent;
    return r;
}

exact_ratio operator+(const exact_ratio& a, const exact_ratio& b);
exact_ratio operator*(const exact_ratio& a, const exact_ratio& b);
// a / b, for b not zero.
exact_ratio operator/(const exact_ratio& a, const exact_ratio& b);

// a * 2^k (exact: a change of exponent).
exact_ratio scaled(exact_ratio a, int k);

bool is_zero(const exact_ratio& a);

// -1, 0 or +1 as a is below, equal to or above b.
int compare(const exact_ratio& a, const exact_ratio& b);

inline const exact_ratio& larger(const exact_ratio& a, const exact_ratio& b) { return compare(a, b) < 0 ? b : a; }

// The value rounded once to binary64, to nearest, ties to even: a subnormal
// below 2^-1022, an infinity from 2^1024 - 2^970 on (IEEE 754's overflow).
double to_binary64(const exact_ratio& a);
