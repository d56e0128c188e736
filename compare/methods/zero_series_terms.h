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
// and the alternating series alike; the largest std::int64_t where that i
// lies beyond it.
//
// The largest finite number is (2 - 2^(1-p)) 2^e_max, an odd significand,
// so the tie between it and 2^(e_max + 1), at 2^(e_max + 1) - 2^(e_max - p),
// rounds to the even 2^(e_max + 1), which is an overflow: that tie and every
// i above it round to infinity, every i below it to a finite number
// (rounding keeps the order). It is a whole number, as e_max >= p in every
// format. Before it no term is 0 by underflow: F(i) < 2^(e_max + 1) gives
// 1 / F(i) > 2^-(e_max + 1), above half the smallest subnormal number,
// 2^(e_min - p), because e_min = 1 - e_max and p > 2; so the quotient rounds
// to a number that is not 0.
//
// Modes the argument covers: round to nearest, ties to even.
constexpr std::int64_t first_zero_term(arithmetic_policy policy) {
    switch (policy.mode) {
        case rounding_mode::nearest_even: break;
    }
    const format_traits t = policy.facts();
    if (t.max_exponent + 1 >= 63) return std::numeric_limits<std::int64_t>::max();
    return (std::int64_t{1} << (t.max_exponent + 1)) - (std::int64_t{1} << (t.max_exponent - t.precision));
}

// The facts of the formats the argument above takes.
constexpr bool zero_terms_argument_holds() {
    for (const number_format f : every_number_format) {
        const format_traits t = traits_of(f);
        if (t.min_exponent != 1 - t.max_exponent || t.precision <= 2 || t.max_exponent < t.precision) return false;
    }
    return true;
}
static_assert(zero_terms_argument_holds());
static_assert(first_zero_term(binary16_nearest) == 65520);
