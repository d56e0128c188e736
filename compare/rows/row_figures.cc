#include "compare/rows/row_figures.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "compare/figures/error_bounds.h"
#include "compare/figures/ulp_error.h"
#include "compare/methods/pairwise_sum.h"

double rounded_to_format(const binary64_fixed_sum& sum, number_format format) {
    // Rounded once to p bits with no bit below the subnormal spacing; the
    // result q * 2^e (q below 2^p <= 2^53) is exact in binary64, and an
    // infinity when it reaches 2^(e_max + 1) (for binary64 ldexp makes it
    // so).
    const format_traits t = traits_of(format);
    const rounded_fixed_sum r = rounded_to_precision(sum, t.precision, t.subnormal_exponent());
    double magnitude = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(r.significand)), r.exponent);
    if (magnitude >= std::ldexp(1.0, t.max_exponent + 1)) magnitude = std::numeric_limits<double>::infinity();
    return r.negative ? -magnitude : magnitude;
}

double reference_value(const comparison_row& row) {
    // A zero sum takes its sign from sumerr's (-0 only when every term is
    // -0); the fixed point has no signed zero.
    if (row.format == number_format::fp32) {
        if (!row.exact_known || row.exact_sum.is_zero()) return rounded_to_binary32(row.exact);
        return rounded_to_format(row.exact_sum, row.format);
    }
    // The other formats' rows are made only from finite terms; a zero sum is
    // +0 (-0 when every term is).
    if (row.exact_sum.is_zero()) return static_cast<double>(row.exact);
    return rounded_to_format(row.exact_sum, row.format);
}

double exact_magnitude(const comparison_row& row) {
    return std::fabs(row.exact_known ? to_binary64(row.exact_sum) : static_cast<double>(row.exact));
}

row_figures figures_of(const comparison_row& row) {
    row_figures f{};
    // The spacing of binary32 at the exact sum, in binary64 (a power of two
    // from 2^-149 up: exact).
    // (Of the row's format: binary32's unless it says otherwise.)
    const format_traits t = traits_of(row.format);
    const int p = t.precision, e_min = t.min_exponent;
    double ulp = 0;
    if (row.exact_known) {
        for (std::size_t m = 0; m < method_count; ++m) {
            f.error[m] = {error_in_ulps(row.value[m], row.exact_sum, p, e_min),
                          relative_error(row.value[m], row.exact_sum)};
        }
        ulp = std::ldexp(1.0, binary32_ulp_exponent(row.exact_sum, p, e_min));
    } else {
        for (std::size_t m = 0; m < method_count; ++m) {
            f.error[m] = {error_in_ulps(row.value[m], row.exact, p, e_min), relative_error(row.value[m], row.exact)};
        }
        ulp = static_cast<double>(binary32_ulp(row.exact, p, e_min));
    }
    const double u = t.unit_roundoff();
    const double magnitude = exact_magnitude(row);
    f.condition = condition_number(row.magnitudes, magnitude);
    const std::int64_t n = row.terms;
    const double sum_x = row.magnitudes;
    f.pairwise_depth = pairwise_sum::rounding_depth(n);
    const double compensated = compensated_error_bound(n, sum_x, magnitude, u);
    const auto set = [&](method m, double bound) { f.bound_ulps[index_of(m)] = bound / ulp; };
    set(method::ordinary, ordinary_error_bound_any_n(n, sum_x, u));
    set(method::compensated, compensated);
    set(method::kahan, kahan_first_order_bound(n, sum_x, u));
    set(method::neumaier, compensated);
    set(method::pairwise, tree_error_bound(f.pairwise_depth, sum_x, u));
    set(method::sum_k3, sum_k3_error_bound(n, sum_x, magnitude, u));
    // The next wider format's unit roundoff: binary32's for the 16-bit
    // formats, binary64's for binary32, binary128's (2^-113) for binary64.
    const double wide_u = row.format == number_format::fp32   ? binary64_unit_roundoff
                          : row.format == number_format::fp64 ? 0x1p-113
                                                                  : binary32_unit_roundoff;
    set(method::binary64, binary64_error_bound(n, sum_x, magnitude, u, wide_u, std::ldexp(1.0, t.subnormal_exponent() - 1)));
    // One rounding to nearest, of a sum that is a number.
    f.bound_ulps[index_of(method::rounded_exact)] = row.exact_known ? 0.5 : std::numeric_limits<double>::infinity();
    f.ordinary_gamma_bound_ulps = ordinary_error_bound(n, sum_x, u) / ulp;
    f.ordinary_running_bound_ulps = running_error_bound(n, row.ordinary_partials, u) / ulp;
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
        for (const double v : row.value) f.overflowed = f.overflowed || !std::isfinite(v);
    }
    return f;
}
