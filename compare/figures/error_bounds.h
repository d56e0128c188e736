// What the analysis promises: the condition number of a sum and an a-priori
// bound on the error of every method, each from its published analysis
// (README lists the sources). Every bound assumes that no sum overflowed.
// Each is for the arithmetic whose unit roundoff u is given (binary32's
// to nearest unless given; bounds_of takes them from a policy): the
// analyses hold for any binary format and rounding mode, with that mode's u.
//
// Every figure is formed exactly, as a rational number (engine/exact_ratio.h),
// from the exact sums it is about: S = sum |x| and |s| = |sum x|, each the
// exact sum of the terms' magnitudes or of the terms. Its only rounding is
// the one to binary64 where it is shown. Each formula below is a sum of
// products of S or |s| with u = 2^-r and gamma(k) = k u / (1 - k u) =
// k / (2^r - k), all of them rationals: so the bound is the formula's value
// itself, not a value near it.
#pragma once

#include <cstdint>
#include <optional>

#include "compare/formats/arithmetic_policy.h"
#include "engine/exact_ratio.h"

// What a bound takes from the arithmetic: its unit roundoff
// u = 2^-roundoff_bits, the unit roundoff u' = 2^-wider_roundoff_bits of the
// next wider format (in which the "wider" method sums), and the largest
// error of a rounding to a subnormal result, 2^subnormal_rounding_exponent.
// Whether the arithmetic rounds to nearest: the error-free transformations
// and the analyses that rest on them (Sum2, SumK, Kahan's, the ordinary sum's
// bound for every n) hold there only.
struct bound_format {
    int roundoff_bits;
    int wider_roundoff_bits;
    int subnormal_rounding_exponent;
    bool to_nearest = true;
};

constexpr bound_format bounds_of(arithmetic_policy policy) {
    return {-policy.unit_roundoff_exponent(), -policy.wider_unit_roundoff_exponent(),
            policy.subnormal_rounding_exponent(), policy.to_nearest()};
}

// binary32 summed in binary64, to nearest.
inline constexpr bound_format binary32_bounds = bounds_of(binary32_nearest);

// A bound, or none where the analysis bounds nothing.
using error_bound = std::optional<exact_ratio>;

// S / |s|: how much the terms cancel, the factor by which a relative change
// of the terms can grow in the sum, rounded once. 1 when no term cancels
// another, an infinity when the sum is 0 but not every term, NaN for no (or
// only zero) terms.
double condition_number(const exact_ratio& magnitudes, const exact_ratio& exact_magnitude);

// gamma(k) = k u / (1 - k u) = k / (2^r - k) while k u < 1 (k >= 0), with
// u = 2^-r; none beyond, where the classic analysis bounds nothing.
error_bound gamma_factor(std::int64_t k, int roundoff_bits);

// The ordinary sum, left to right: |ordinary - exact| <= gamma(n - 1) S
// (Higham, "Accuracy and Stability of Numerical Algorithms", 2nd ed., (4.4)),
// none once (n - 1) u >= 1 ...
error_bound ordinary_error_bound(std::int64_t n, const exact_ratio& magnitudes, bound_format f = binary32_bounds);

// ... and <= (n - 1) u S for every n (Rump, "Error estimation of
// floating-point summation and dot product", BIT 52, 2012), never larger.
error_bound ordinary_error_bound_any_n(std::int64_t n, const exact_ratio& magnitudes, bound_format f = binary32_bounds);

// The compensated sum and Neumaier's, one algorithm (Sum2 of Ogita, Rump and
// Oishi, "Accurate sum and dot product", 2005, Prop. 4.5):
// |sum - exact| <= u |s| + gamma(n - 1)^2 S while n u < 1; none beyond.
error_bound compensated_error_bound(std::int64_t n, const exact_ratio& magnitudes, const exact_ratio& exact_magnitude,
                                    bound_format f = binary32_bounds);

// Kahan's: |sum - exact| <= (2u + O(n u^2)) S (Higham, (4.8)). The O(n u^2)
// term has no published constant to compute with, so this is the
// first-order term 2u S alone, for every n (one term included, whose sum
// has no error at all): an estimate, not a bound, once n u is no longer
// small.
error_bound kahan_first_order_bound(const exact_ratio& magnitudes, bound_format f = binary32_bounds);

// SumK with K = 3 (Ogita, Rump and Oishi, Prop. 4.10):
// |sum - exact| <= (u + 3 gamma(n - 1)^2) |s| + gamma(2n - 2)^3 S while
// 4 n u <= 1; none beyond.
error_bound sum_k3_error_bound(std::int64_t n, const exact_ratio& magnitudes, const exact_ratio& exact_magnitude,
                               bound_format f = binary32_bounds);

// A summation tree in which no term passes through more than `depth` rounded
// additions: |sum - exact| <= gamma(depth) S (Higham, 4.2: each term is
// multiplied by at most `depth` factors 1 + delta, |delta| <= u).
error_bound tree_error_bound(std::int64_t depth, const exact_ratio& magnitudes, bound_format f = binary32_bounds);

// A tree whose additions round to two formats: no term passes through more
// than `depth` roundings to the format (u) and `wide_depth` to the wider one
// (u'): the product of its factors 1 + delta_i, |delta_i| <= u_i, lies
// within t / (1 - t) of 1 with t = depth u + wide_depth u' < 1 (Higham, 3.1,
// whose proof takes each u_i as it is), so |sum - exact| <= t / (1 - t) S;
// none once t >= 1. With wide_depth 0 it is tree_error_bound.
// Modes the argument covers: every mode, with that mode's u and u' (each
// rounding is within a relative u_i of its result, the standard model).
error_bound mixed_tree_error_bound(std::int64_t depth, std::int64_t wide_depth, const exact_ratio& magnitudes,
                                   bound_format f = binary32_bounds);

// FABsum with blocks of B (Blanchard, Higham and Mary, 2020, whose analysis
// adds the blocks' errors to the accurate sum's): each block of at most
// b = min(B, n) terms summed ordinarily is within (b - 1) u of its
// magnitudes (Rump 2012, above), so the m = ceil(n / B) block sums are
// within e S of the exact sum, e = (b - 1) u, and their magnitudes sum to at
// most (1 + e) S; Sum2 of them is within u |their sum| + gamma(m - 1)^2
// (1 + e) S of their sum (above), and their sum within |s| + e S of 0. So
// |sum - exact| <= u |s| + ((1 + u) e + gamma(m - 1)^2 (1 + e)) S while
// m u < 1; none beyond.
// Modes the argument covers: round to nearest, ties to even (Rump's bound
// and Sum2's, whose error-free additions are exact to nearest only).
error_bound blocked_error_bound(std::int64_t n, std::int64_t block, const exact_ratio& magnitudes,
                                const exact_ratio& exact_magnitude, bound_format f = binary32_bounds);

// The terms summed in the wider format, the sum t rounded to the format once:
// |round(t) - t| <= max(u |t|, 2^h) (2^h: the error of a rounding to a
// subnormal result, half the subnormal spacing to nearest) and |t - exact| <= gamma'(n - 1) S (Higham, (4.4)
// with the wider format's u'), so with |t| <= |s| + |t - exact|:
// |sum - exact| <= max(u |s|, 2^h) + (1 + u) gamma'(n - 1) S; none once
// (n - 1) u' >= 1.
error_bound wider_error_bound(std::int64_t n, const exact_ratio& magnitudes, const exact_ratio& exact_magnitude,
                              bound_format f = binary32_bounds);

// The analyses above, one a method (compare/rows/method_table.h names each
// method's), and what they take: the term count n, S, |s| and the depth of
// a summation tree.
enum class bound_formula {
    ordinary_any_n,     // ordinary_error_bound_any_n
    sum2,               // compensated_error_bound
    kahan_first_order,  // kahan_first_order_bound: its first-order term only
    tree,               // tree_error_bound, mixed_tree_error_bound where some roundings are the wider format's
    sum_k3,             // sum_k3_error_bound
    wider,              // wider_error_bound
    one_rounding,       // u |s|: a sum rounded once to nearest (within half an ulp of s)
    blocked,            // blocked_error_bound
};

struct bound_operands {
    std::int64_t n;
    exact_ratio magnitudes;       // S
    exact_ratio exact_magnitude;  // |s|
    std::int64_t tree_depth;      // for the tree: its roundings to the format ...
    std::int64_t wide_tree_depth = 0;  // ... and to the wider format
    std::int64_t block = 0;       // for blocked: B
};

// Outside round to nearest: the ordinary sum's the classic gamma(n - 1) S
// (each rounding's |delta| < u holds in every mode: Higham's (4.4)), the
// pairwise tree's and the wider sum's likewise with the mode's u; Sum2's,
// SumK's and Kahan's none (TwoSum's and Fast2Sum's errors are exact to
// nearest only, and Kahan's analysis is one of rounding to nearest).
error_bound bound_by(bound_formula formula, const bound_operands& x, bound_format f = binary32_bounds);

// Whether the formula is an estimate of the first order rather than a bound
// (shown marked, and not held to in the tests).
constexpr bool first_order_only(bound_formula formula) { return formula == bound_formula::kahan_first_order; }

// The ordinary sum's running bound, from the partial sums it formed:
// s_i = (s_(i-1) + x_i)(1 + d_i) rounds to nearest, so its error is at most
// u |s_i| (also for a term it absorbed, whose error is the term itself), and
// the errors of the steps add up to the error of the sum: |error| <=
// u sum_(i>=2) |s_i|, with `partials` that sum formed exactly.
error_bound running_error_bound(const exact_ratio& partials, bound_format f = binary32_bounds);
