// What the classic analysis promises: the condition number of a sum and the
// a-priori bounds on the error of the ordinary and the compensated sum
// (Higham, "Accuracy and Stability of Numerical Algorithms", 2nd ed., 4.2;
// Ogita, Rump and Oishi, "Accurate sum and dot product", 2005, 4.5).
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// The unit roundoff of binary32, u = 2^-24.
inline constexpr double binary32_unit_roundoff = 0x1p-24;

// sum |x| / |sum x|: how much the terms cancel, the factor by which a
// relative change of the terms can grow in the sum. 1 when no term cancels
// another, an infinity when the sum is 0 but not every term, NaN for no
// (or only zero) terms and for non-finite sums.
double condition_number(double magnitudes, double exact_magnitude);

// gamma(k) = k u / (1 - k u) while k u < 1; beyond that the classic analysis
// bounds nothing and this is an infinity.
double gamma_factor(std::int64_t k);

// |ordinary - exact| <= gamma(n - 1) sum |x|: recursive summation.
double ordinary_error_bound(std::int64_t n, double magnitudes);

// |compensated - exact| <= u |exact| + gamma(n - 1)^2 sum |x|: the error-free
// additions with a correction (Sum2, cascaded summation), valid while
// n u < 1; an infinity beyond.
double compensated_error_bound(std::int64_t n, double magnitudes, double exact_magnitude);
