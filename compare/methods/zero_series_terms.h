// Where the series' terms stop being positive numbers in a format. Term i
// is 1 / F(i), i rounded to the format (format_series_terms.h); from the
// first i that rounds to the format's infinity on, every term is
// 1 / inf = 0 and no sum moves any more (binary16: i = 65520, within the
// fifth decade; e5m2: 61440); in a format whose smallest subnormal number is
// large beside 1 / F(i) (some custom ones), 1 / F(i) rounds to 0 first; in
// e4m3, which has no infinity, i rounds to its NaN from 465 on and every
// term is NaN. In the other formats it lies far beyond any term count.
#pragma once

#include <algorithm>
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
    std::int64_t first;  // the first i whose term is 0 (or NaN); the largest std::int64_t for none
    series_term_end why;
};

namespace zero_terms {

// The first whole number that rounds to nearest (ties to even) to 2^k or
// above, for 2^k a power of two above a binade of p-bit numbers of spacing
// 2^(k-p) whose top number, (2^p - 1) 2^(k-p), is odd: the halfway point
// 2^k - 2^(k-p-1) goes to the even 2^k, so it is the first when it is a
// whole number (k >= p + 1), and the first whole number above it otherwise.
// Rounding keeps the order, so every larger number rounds there or above.
// The largest std::int64_t where that lies beyond it.
constexpr std::int64_t first_reaching(int k, int p) {
    if (k >= 62) return std::numeric_limits<std::int64_t>::max();
    if (k >= p + 1) return (std::int64_t{1} << k) - (std::int64_t{1} << (k - p - 1));
    return k >= 0 ? std::int64_t{1} << k : 1;  // the halfway point lies within (2^k - 1, 2^k)
}

}  // namespace zero_terms

// The first i whose term is no positive number in the policy's arithmetic,
// for the harmonic and the alternating series alike, and why.
//
// Overflow. The largest finite number L = m_max 2^(e_max - p + 1) and the
// next number up with unbounded exponent, (m_max + 1) 2^(e_max - p + 1):
// with infinities m_max = 2^p - 1 is odd, the next is 2^(e_max + 1) and the
// tie between them goes to it, an overflow (first_reaching above). Without
// infinities (e4m3) m_max = 2^p - 2 is even, so the tie L + 2^(e_max - p)
// rounds to L, and the first i above it overflows: 465 in e4m3.
//
// Underflow. The quotient 1 / F(i), rounded once (format_arithmetic.h),
// is 0 exactly when it is at most half the smallest subnormal number,
// 2^(e_min - p) (the tie goes to the even 0), that is when
// F(i) >= 2^(p - e_min): from the first i that rounds to that power of two
// on (first_reaching), where it is a finite number of the format; before
// it, 1 / F(i) > 2^(e_min - p) rounds to a number that is not 0. For the
// formats of IEEE 754's layout (e_min = 1 - e_max, p > 2) 2^(p - e_min) is
// beyond the range, so their terms end by overflow alone.
//
// Modes the argument covers: round to nearest, ties to even.
inline series_terms_end series_terms_end_of(arithmetic_policy policy) {
    switch (policy.mode) {
        case rounding_mode::nearest_even: break;
    }
    const format_traits t = policy.facts();
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::max();
    std::int64_t overflow = zero_terms::first_reaching(t.max_exponent + 1, t.precision);
    if (!t.infinities && overflow != none) {
        // The tie L + 2^(e_max - p) = (2 m_max + 1) 2^(e_max - p) stays at
        // L: the first whole number above it (exact in binary64: below 2^62).
        const double tie = std::ldexp(static_cast<double>(2 * t.largest_significand() + 1), t.max_exponent - t.precision);
        overflow = static_cast<std::int64_t>(std::floor(tie)) + 1;
    }
    const int reach = t.precision - t.min_exponent;
    const std::int64_t underflow = reach <= t.max_exponent ? zero_terms::first_reaching(reach, t.precision) : none;
    if (underflow < overflow) return {underflow, series_term_end::underflow};
    if (overflow == none) return {none, series_term_end::none};
    return {overflow, t.infinities ? series_term_end::infinite_index : series_term_end::no_number};
}

// The first i whose term is 0 or NaN (series_terms_end_of), the largest
// std::int64_t where there is none.
inline std::int64_t first_zero_term(arithmetic_policy policy) { return series_terms_end_of(policy).first; }
