// Where the series' terms stop being positive numbers in a format. Term i
// is 1 / F(i), i rounded to the format (format_series_terms.h); from the
// first i that rounds to the format's infinity on, every term is
// 1 / inf = 0 and no sum moves any more (binary16 to nearest: i = 65520,
// within the fifth decade; e5m2: 61440); in a format whose smallest
// subnormal number is large beside 1 / F(i) (some custom ones), 1 / F(i)
// rounds to 0 first; in e4m3, which has no infinity, i rounds to its NaN
// (from 465 on to nearest) and every term is NaN. In the other formats it
// lies far beyond any term count.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "compare/formats/arithmetic_policy.h"

// Why the terms end where they do.
enum class series_term_end {
    none,            // every term of any count is a positive number
    infinite_index,  // i rounds to infinity: 1 / inf = 0
    underflow,       // 1 / F(i) rounds to 0
    no_number,       // i rounds to the NaN of a format without infinities: every term is NaN
};

struct series_terms_end {
    std::int64_t first;  // the first i from which every term is 0 (or NaN); the largest std::int64_t for none
    series_term_end why;
};

namespace zero_terms {

inline constexpr std::int64_t none = std::numeric_limits<std::int64_t>::max();

// The first whole number i >= x (or i > x, `strictly`), for x >= 1; none
// where it lies at or beyond 2^62. Every x below is m 2^e with m of at most
// 27 bits, so exact in binary64, and so are floor and ceil.
inline std::int64_t first_whole(double x, bool strictly) {
    if (x >= std::ldexp(1.0, 62)) return none;
    const double w = strictly ? std::floor(x) + 1 : std::ceil(x);
    return static_cast<std::int64_t>(w);
}

}  // namespace zero_terms

// The first i from which every term is no positive number in the policy's
// arithmetic, for the harmonic and the alternating series alike, and why.
// Rounding keeps the order (in every mode, and a stochastic rounding
// between the same two neighbours), so a rule "F(i) at least so much" holds
// for every larger i once it holds.
//
// Overflow. The largest finite number L = m_max 2^(e_max - p + 1), the next
// number with unbounded exponent N = (m_max + 1) 2^(e_max - p + 1) and the
// tie between them T = (L + N) / 2. With infinities m_max = 2^p - 1 is odd
// and N = 2^(e_max + 1); without (e4m3) m_max = 2^p - 2 is even and N is
// IEEE's largest number of the range, the format's NaN. Where an i rounds
// beyond L it overflows, and the mode says what it becomes
// (exact_rounding.h): an infinity (a term 0), the NaN without infinities (a
// term NaN), or L (the terms go on as 1 / L). So, by mode:
//  * to nearest: the tie goes to the even neighbour, N with infinities (from
//    the first i >= T on), L without (from the first i > T: 465 in e4m3);
//  * up: every i > L goes to N;
//  * toward zero, down, to odd: an i beyond L becomes L: no overflow;
//  * stochastic (either kind): an i in (L, N) goes up at random, and every
//    i >= N has both neighbours beyond L: from the first i >= N on.
//
// Underflow. The smallest subnormal number s = 2^(e_min - p + 1), and
// R = 2^(p - e_min) = 2 / s. 1 / F(i) > 0 rounds to 0:
//  * to nearest exactly when it is at most s / 2 (the tie goes to the even
//    0): F(i) >= R, from the first i at or above the tie R - 2^(-e_min - 1)
//    between R and the number below it, whose significand 2^p - 1 is odd;
//  * toward zero and down (it is positive) when it is below s: F(i) > R / 2,
//    that is F(i) >= R / 2 + 2^(-e_min) (the next number above R / 2; a
//    whole number, as e_min <= 0), and the i that round so are those from
//    that number on;
//  * up and to odd never (an inexact positive value goes to s at least);
//  * stochastic: never surely (it may go up to s).
// For the formats of IEEE 754's layout (e_min = 1 - e_max, p > 2) R / 2 is
// beyond the range, so their terms end by overflow alone; some custom ones
// underflow first.
inline series_terms_end series_terms_end_of(arithmetic_policy policy) {
    using zero_terms::first_whole;
    using zero_terms::none;
    const format_traits t = policy.facts();
    const int spacing_exponent = t.max_exponent - t.precision + 1;
    const double largest = std::ldexp(static_cast<double>(t.largest_significand()), spacing_exponent);
    const double next = std::ldexp(static_cast<double>(t.largest_significand() + 1), spacing_exponent);
    const double tie = (largest + next) / 2;
    std::int64_t overflow = none;
    std::int64_t underflow = none;
    const double r = std::ldexp(1.0, t.precision - t.min_exponent);
    const double above_half_r = r / 2 + std::ldexp(1.0, -t.min_exponent);
    switch (policy.mode) {
        case rounding_mode::nearest_even:
            overflow = first_whole(tie, !t.infinities);
            if (r <= largest) underflow = first_whole(r - std::ldexp(1.0, -t.min_exponent - 1), false);
            break;
        case rounding_mode::upward: overflow = first_whole(largest, true); break;
        case rounding_mode::toward_zero:
        case rounding_mode::downward:
            if (above_half_r <= largest) underflow = first_whole(above_half_r, false);
            break;
        case rounding_mode::to_odd: break;
        case rounding_mode::stochastic:
        case rounding_mode::stochastic_equal: overflow = first_whole(next, false); break;
    }
    if (underflow < overflow) return {underflow, series_term_end::underflow};
    if (overflow == none) return {none, series_term_end::none};
    return {overflow, t.infinities ? series_term_end::infinite_index : series_term_end::no_number};
}

// The first i from which every term is 0 or NaN (series_terms_end_of), the
// largest std::int64_t where there is none.
inline std::int64_t first_zero_term(arithmetic_policy policy) { return series_terms_end_of(policy).first; }
