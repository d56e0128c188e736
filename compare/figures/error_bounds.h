// What the analysis promises: the condition number of a sum and an a-priori
// bound on the error of every method, each from its published analysis
// (README lists the sources). Every bound assumes that no sum overflowed.
// Each is for the format whose unit roundoff u is given (binary32's unless
// given): the analyses hold for any binary format rounding to nearest.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// The unit roundoff of binary32, u = 2^-24, and of binary64, 2^-53.
inline constexpr double binary32_unit_roundoff = 0x1p-24;
inline constexpr double binary64_unit_roundoff = 0x1p-53;

// sum |x| / |sum x|: how much the terms cancel, the factor by which a
// relative change of the terms can grow in the sum. 1 when no term cancels
// another, an infinity when the sum is 0 but not every term, NaN for no
// (or only zero) terms and for non-finite sums.
double condition_number(double magnitudes, double exact_magnitude);

// gamma(k) = k u / (1 - k u) while k u < 1 (u of binary32 unless given);
// beyond that the classic analysis bounds nothing and this is an infinity.
double gamma_factor(std::int64_t k, double u = binary32_unit_roundoff);

// The ordinary sum, left to right: |ordinary - exact| <= gamma(n - 1) sum |x|
// (Higham, "Accuracy and Stability of Numerical Algorithms", 2nd ed., (4.4)),
// an infinity once (n - 1) u >= 1 ...
double ordinary_error_bound(std::int64_t n, double magnitudes, double u = binary32_unit_roundoff);

// ... and <= (n - 1) u sum |x| for every n (Rump, "Error estimation of
// floating-point summation and dot product", BIT 52, 2012), never larger.
double ordinary_error_bound_any_n(std::int64_t n, double magnitudes, double u = binary32_unit_roundoff);

// The compensated sum and Neumaier's, one algorithm (Sum2 of Ogita, Rump and
// Oishi, "Accurate sum and dot product", 2005, Prop. 4.5):
// |sum - exact| <= u |exact| + gamma(n - 1)^2 sum |x| while n u < 1; an
// infinity beyond.
double compensated_error_bound(std::int64_t n, double magnitudes, double exact_magnitude, double u = binary32_unit_roundoff);

// Kahan's: |sum - exact| <= (2u + O(n u^2)) sum |x| (Higham, (4.8)). The
// O(n u^2) term has no published constant to compute with, so this is the
// first-order term 2u sum |x| alone: an estimate, not a bound, once n u is
// no longer small.
double kahan_first_order_bound(std::int64_t n, double magnitudes, double u = binary32_unit_roundoff);

// SumK with K = 3 (Ogita, Rump and Oishi, Prop. 4.10):
// |sum - exact| <= (u + 3 gamma(n - 1)^2) |exact| + gamma(2n - 2)^3 sum |x|
// while 4 n u <= 1; an infinity beyond.
double sum_k3_error_bound(std::int64_t n, double magnitudes, double exact_magnitude, double u = binary32_unit_roundoff);

// A summation tree in which no term passes through more than `depth` rounded
// additions: |sum - exact| <= gamma(depth) sum |x| (Higham, 4.2: each term
// is multiplied by at most `depth` factors 1 + delta, |delta| <= u).
double tree_error_bound(int depth, double magnitudes, double u = binary32_unit_roundoff);

// The terms summed in binary64, the sum t rounded to binary32 once:
// |round(t) - t| <= max(u |t|, 2^-150) (half the subnormal spacing where the
// result is subnormal) and |t - exact| <= gamma64(n - 1) sum |x| (Higham,
// (4.4) in binary64), so with |t| <= |exact| + |t - exact|:
// |sum - exact| <= max(u |exact|, 2^-150) + (1 + u) gamma64(n - 1) sum |x|.
// The same for any format summed in a wider one: u and half the subnormal
// spacing of the format, u' of the wider format.
double binary64_error_bound(std::int64_t n, double magnitudes, double exact_magnitude,
                            double u = binary32_unit_roundoff, double wide_u = binary64_unit_roundoff,
                            double half_subnormal = 0x1p-150);

// The ordinary sum's running bound, from the partial sums it formed:
// s_i = (s_(i-1) + x_i)(1 + d_i) rounds to nearest, so its error is at most
// u |s_i| (also for a term it absorbed, whose error is the term itself), and
// the errors of the steps add up to the error of the sum: |error| <=
// u sum_(i>=2) |s_i|. `partials` is that sum formed in binary64, which may
// be low by the factor 1 - (n - 1) u' (u' = 2^-53, Higham (4.4)); dividing
// by 1 - n u' keeps the bound above the true one.
double running_error_bound(std::int64_t n, double partials, double u = binary32_unit_roundoff);
