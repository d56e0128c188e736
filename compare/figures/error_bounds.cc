/*
 * Computes a-priori and running error bounds for floating-point summation from the term count,
 * sums of magnitudes and the unit roundoff. Several bounds scale gamma_factor by the sum of
 * magnitudes, and an infinity marks where their analysis stops applying. The functions keep no
 * state.
 */
#include "compare/figures/error_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double no_bound = std::numeric_limits<double>::infinity();
}  // namespace

double condition_number(double magnitudes, double exact_magnitude) {
    const double sum = exact_magnitude;
    if (magnitudes == 0.0) return std::numeric_limits<double>::quiet_NaN();
    return magnitudes / sum;
}

double gamma_factor(std::int64_t k, double unit) {
    const double ku = static_cast<double>(k) * unit;
    // At ku = 1 the denominator is zero, and past it negative, which would give a negative bound.
    // With unit = 2^-24, k = 2^23 still gives 0.5 / 0.5 = 1.
    if (ku >= 1.0) return no_bound;
    return ku / (1.0 - ku);
}

double ordinary_error_bound(std::int64_t n, double magnitudes, double u) {
    if (n <= 1) return 0.0;
    return gamma_factor(n - 1, u) * magnitudes;
}

double ordinary_error_bound_any_n(std::int64_t n, double magnitudes, double u) {
    if (n <= 1) return 0.0;
    return static_cast<double>(n - 1) * u * magnitudes;
}

double compensated_error_bound(std::int64_t n, double magnitudes, double exact_magnitude, double u) {
    if (static_cast<double>(n) * u >= 1.0) return no_bound;
    const double g = gamma_factor(n - 1, u);
    return u * exact_magnitude + g * g * magnitudes;
}

double kahan_first_order_bound(std::int64_t n, double magnitudes, double u) {
    if (n <= 1) return 0.0;
    return 2 * u * magnitudes;
}

double sum_k3_error_bound(std::int64_t n, double magnitudes, double exact_magnitude, double u) {
    // Equality passes, so with u = 2^-24 the largest n accepted is 2^22. This also keeps (2n - 2)
    // u below 1/2, so both gamma factors are finite.
    if (4 * static_cast<double>(n) * u > 1.0) return no_bound;
    const double g = gamma_factor(n - 1, u);
    const double g2 = gamma_factor(2 * n - 2, u);
    return (u + 3 * g * g) * exact_magnitude + g2 * g2 * g2 * magnitudes;
}

double tree_error_bound(int depth, double magnitudes, double u) { return gamma_factor(depth, u) * magnitudes; }

double binary64_error_bound(std::int64_t n, double magnitudes, double exact_magnitude, double u, double wide_u,
                            double half_subnormal) {
    const double rounding = std::max(u * exact_magnitude, half_subnormal);
    if (n <= 1) return rounding;
    return rounding + (1 + u) * gamma_factor(n - 1, wide_u) * magnitudes;
}

double running_error_bound(std::int64_t n, double partials, double u) {
    // The divisor takes binary64's roundoff whatever u is, since partials was accumulated in
    // binary64.
    return u * partials / (1 - static_cast<double>(n) * binary64_unit_roundoff);
}
