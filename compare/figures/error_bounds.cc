#include "compare/figures/error_bounds.h"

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

double gamma_factor(std::int64_t k) {
    const double ku = static_cast<double>(k) * binary32_unit_roundoff;
    if (ku >= 1.0) return no_bound;
    return ku / (1.0 - ku);
}

double ordinary_error_bound(std::int64_t n, double magnitudes) {
    if (n <= 1) return 0.0;
    return gamma_factor(n - 1) * magnitudes;
}

double compensated_error_bound(std::int64_t n, double magnitudes, double exact_magnitude) {
    if (static_cast<double>(n) * binary32_unit_roundoff >= 1.0) return no_bound;
    const double g = gamma_factor(n - 1);
    return binary32_unit_roundoff * exact_magnitude + g * g * magnitudes;
}
