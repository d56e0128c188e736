// Where the series' terms become 0 in a format. Term i is 1 / F(i), i
// rounded to the format (format_series_terms.h); from the first i that
// rounds to the format's infinity on, every term is 1 / inf = 0 and no sum
// moves any more. In binary16 that is i = 65520, within the fifth decade; in
// the other formats it lies far beyond any term count.
#pragma once

#include <cstdint>
#include <limits>

#include "compare/formats/arithmetic_policy.h"

// The first i whose term is 0 in the policy's arithmetic, for the harmonic
// and the alternating series alike, and from which every term is 0; the
// largest std::int64_t where that i lies beyond it or never comes.
//
// The largest finite number is (2 - 2^(1-p)) 2^e_max, an odd significand.
// To nearest the tie between it and 2^(e_max + 1), at 2^(e_max + 1) -
// 2^(e_max - p), rounds to the even 2^(e_max + 1), which is an overflow:
// that tie and every i above it round to infinity, every i below it to a
// finite number (rounding keeps the order). It is a whole number, as
// e_max >= p in every format. Rounded up, every i beyond the largest finite
// number overflows to infinity: from that number plus 1 on. Toward zero,
// down and to odd an overflow of a positive i is the largest finite number,
// never the infinity: no term is 0. A stochastic rounding takes an i above
// the largest finite number to infinity at random, and every i from
// 2^(e_max + 1) on (both neighbours are infinite there). Before an i that
// rounds to infinity no term is 0 by underflow, in any mode:
// F(i) < 2^(e_max + 1) gives 1 / F(i) > 2^-(e_max + 1) = 2^(e_min - 2), at
// least the smallest subnormal number 2^(e_min - p + 1) (e_min = 1 - e_max,
// p >= 3), which every mode's rounding of it reaches at least.
constexpr std::int64_t first_zero_term(arithmetic_policy policy) {
    const format_traits t = policy.facts();
    if (t.max_exponent + 1 >= 63) return std::numeric_limits<std::int64_t>::max();
    const std::int64_t overflow = std::int64_t{1} << (t.max_exponent + 1);
    switch (policy.mode) {
        case rounding_mode::nearest_even: break;
        case rounding_mode::upward: return overflow - (std::int64_t{1} << (t.max_exponent + 1 - t.precision)) + 1;
        case rounding_mode::toward_zero:
        case rounding_mode::downward:
        case rounding_mode::to_odd: return std::numeric_limits<std::int64_t>::max();
        case rounding_mode::stochastic:
        case rounding_mode::stochastic_equal: return overflow;
    }
    return overflow - (std::int64_t{1} << (t.max_exponent - t.precision));
}

// The facts of the formats the argument above takes.
constexpr bool zero_terms_argument_holds() {
    for (const number_format f : every_number_format) {
        const format_traits t = traits_of(f);
        if (t.min_exponent != 1 - t.max_exponent || t.precision < 3 || t.max_exponent < t.precision) return false;
    }
    return true;
}
static_assert(zero_terms_argument_holds());
static_assert(first_zero_term(binary16_nearest) == 65520);
static_assert(first_zero_term({number_format::fp16, rounding_mode::upward}) == 65505);
