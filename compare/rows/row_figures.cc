#include "compare/rows/row_figures.h"

#include <cmath>
#include <limits>

#include "compare/figures/error_bounds.h"
#include "compare/figures/ulp_error.h"
#include "compare/methods/pairwise_sum.h"

binary32 reference_value(const comparison_row& row) {
    // A zero sum takes its sign from sumerr's (-0 only when every term is
    // -0); the fixed point has no signed zero.
    if (!row.exact_known || row.exact_sum.is_zero()) return rounded_to_binary32(row.exact);
    return rounded_to_binary32(row.exact_sum);
}

double exact_magnitude(const comparison_row& row) {
    return std::fabs(row.exact_known ? to_binary64(row.exact_sum) : static_cast<double>(row.exact));
}

row_figures figures_of(const comparison_row& row) {
    row_figures f{};
    // The spacing of binary32 at the exact sum, in binary64 (a power of two
    // from 2^-149 up: exact).
    double ulp = 0;
    if (row.exact_known) {
        for (std::size_t m = 0; m < method_count; ++m) {
            f.error[m] = {error_in_ulps(row.value[m], row.exact_sum), relative_error(row.value[m], row.exact_sum)};
        }
        ulp = std::ldexp(1.0, binary32_ulp_exponent(row.exact_sum));
    } else {
        for (std::size_t m = 0; m < method_count; ++m) {
            f.error[m] = {error_in_ulps(row.value[m], row.exact), relative_error(row.value[m], row.exact)};
        }
        ulp = static_cast<double>(binary32_ulp(row.exact));
    }
    const double magnitude = exact_magnitude(row);
    f.condition = condition_number(row.magnitudes, magnitude);
    const std::int64_t n = row.terms;
    const double sum_x = row.magnitudes;
    f.pairwise_depth = pairwise_sum::rounding_depth(n);
    const double compensated = compensated_error_bound(n, sum_x, magnitude);
    const auto set = [&](method m, double bound) { f.bound_ulps[index_of(m)] = bound / ulp; };
    set(method::ordinary, ordinary_error_bound_any_n(n, sum_x));
    set(method::compensated, compensated);
    set(method::kahan, kahan_first_order_bound(n, sum_x));
    set(method::neumaier, compensated);
    set(method::pairwise, tree_error_bound(f.pairwise_depth, sum_x));
    set(method::sum_k3, sum_k3_error_bound(n, sum_x, magnitude));
    set(method::binary64, binary64_error_bound(n, sum_x, magnitude));
    // One rounding to nearest, of a sum that is a number.
    f.bound_ulps[index_of(method::rounded_exact)] = row.exact_known ? 0.5 : std::numeric_limits<double>::infinity();
    f.ordinary_gamma_bound_ulps = ordinary_error_bound(n, sum_x) / ulp;
    f.ordinary_running_bound_ulps = running_error_bound(n, row.ordinary_partials) / ulp;
    f.term_rounding_ulps = f.term_rounding_relative = std::nan("");
    if (row.has_series_value) {
        // Both are within binary128's range and the exact sum of the series
        // is exact in it; the difference, some 1e-8 of sums below 25, keeps
        // about 26 digits: plenty for the 2 shown.
        const binary128 off = row.exact - row.series_value;
        f.term_rounding_ulps = static_cast<double>(off / static_cast<binary128>(ulp));
        f.term_rounding_relative = static_cast<double>(off / row.series_value);
    }
    f.overflowed = false;
    if (row.exact_known) {
        for (const binary32 v : row.value) f.overflowed = f.overflowed || !std::isfinite(v);
    }
    return f;
}
