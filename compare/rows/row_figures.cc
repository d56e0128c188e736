#include "compare/rows/row_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/binary_parts.h"
#include "compare/figures/error_bounds.h"
#include "compare/figures/probabilistic_bounds.h"
#include "compare/formats/exact_rounding.h"
#include "compare/figures/series_value.h"
#include "compare/figures/ulp_error.h"
#include "compare/formats/narrow_rounding.h"
#include "compare/methods/pairwise_sum.h"
#include "engine/exact_ratio.h"

namespace {

// The digits of an exact sum below bit `drop` of its magnitude, as the
// fraction a rounding cuts off (exact_rounding.h): word k holds bits
// drop - 64 k .. drop - 64 (k - 1) - 1.
struct fixed_sum_fraction {
    const binary64_fixed_sum* sum;
    int drop;

    fraction_word word(int k) const {
        const int low = drop - 64 * k;
        std::uint64_t w = 0;
        if (low >= 0) {
            w = static_cast<std::uint64_t>(sum->bits_from(low));
        } else if (low > -64) {
            w = static_cast<std::uint64_t>(sum->bits_from(0) << -low);
        }
        return {w, any_below(low)};
    }
    // Whether any bit of the magnitude below bit k is set.
    bool any_below(int k) const {
        if (k <= 0) return false;
        const auto full = std::min(static_cast<std::size_t>(k / 64), binary64_fixed_sum::limb_count);
        for (std::size_t i = 0; i < full; ++i)
            if (sum->magnitude[i] != 0) return true;
        const int rest = k % 64;
        return full < binary64_fixed_sum::limb_count && rest != 0 &&
               (sum->magnitude[full] & ((std::uint64_t{1} << rest) - 1)) != 0;
    }
};

}  // namespace

double rounded_to_format(const binary64_fixed_sum& sum, arithmetic_policy policy, const draw_setup& setup,
                         std::uint64_t part) {
    // Cut to p bits with no bit below the subnormal spacing and rounded by
    // the mode from the bits cut off (exact_rounding.h): the result
    // q * 2^e (q at most 2^p <= 2^53) is exact in binary64, and an overflow
    // when it reaches 2^(e_max + 1) (beyond e4m3's largest finite number),
    // which the mode makes an infinity (e4m3's NaN) or the largest finite
    // number.
    const format_traits t = policy.facts();
    const truncated_fixed_sum cut = truncated_to_precision(sum, t.precision, t.subnormal_exponent());
    exact_cut c;
    c.negative = cut.kept.negative;
    c.q = cut.kept.significand;
    c.unit = cut.kept.exponent;
    const fixed_sum_fraction fraction{&sum, cut.kept.exponent - binary64_fixed_sum::unit_exponent};
    c.first = fraction.word(1);
    return with_mode(policy.mode, [&](auto mode) {
        constexpr rounding_mode m = decltype(mode)::value;
        if constexpr (is_stochastic(m)) {
            random_draws draws = setup.stream("reference", part);
            return rounded_cut<m, double>(c, fraction, t, draws);
        } else {
            no_draws none;
            return rounded_cut<m, double>(c, fraction, t, none);
        }
    });
}

double reference_value(const comparison_row& row) {
    // A zero sum takes its sign from sumerr's (-0 only when every term is
    // -0); the fixed point has no signed zero.
    if (row.format == number_format::fp32) {
        // sumerr's sum is then a zero, an infinity or a NaN: its conversion
        // is exact in any mode.
        if (!row.exact_known || row.exact_sum.is_zero()) return rounded_to_binary32(row.exact);
        return rounded_to_format(row.exact_sum, row.policy(), row.draws, static_cast<std::uint64_t>(row.terms));
    }
    // The other formats' lists are made only from finite terms; a series'
    // terms are NaNs from where i rounds to a NaN (e4m3), and the sum then
    // is sumerr's, a NaN. A zero sum is +0 (-0 when every term is).
    if (!row.exact_known || row.exact_sum.is_zero()) return static_cast<double>(row.exact);
    return rounded_to_format(row.exact_sum, row.policy(), row.draws, static_cast<std::uint64_t>(row.terms));
}

namespace {

constexpr double no_bound = std::numeric_limits<double>::infinity();

// A bound divided by the ulp 2^ulp_exponent (exact: a change of exponent)
// and rounded once; an infinity where there is none.
double in_ulps(const error_bound& bound, int ulp_exponent) {
    return bound ? to_binary64(scaled(*bound, -ulp_exponent)) : no_bound;
}

// The same rounded upward: the smallest binary64 number not below it (an
// infinity beyond binary64's range).
double in_ulps_above(const error_bound& bound, int ulp_exponent) {
    if (!bound) return no_bound;
    const exact_ratio ulps = scaled(*bound, -ulp_exponent);
    const double near = to_binary64(ulps);
    if (std::isinf(near) || compare(magnitude_of(near), ulps) >= 0) return near;
    return std::nextafter(near, no_bound);
}

// Whether a method's sum is not finite though every term is (a method not
// computed has no value to say so).
bool some_sum_overflowed(const comparison_row& row) {
    for (std::size_t m = 0; m < method_count; ++m)
        if (row.computed[m] && !std::isfinite(row.value[m])) return true;
    return false;
}

// The figures of a row whose exact sum is known: the errors from the exact
// differences, the condition number and every bound from the exact sums S,
// |s| and sum |s_i|, each rounded once.
void exact_figures(const comparison_row& row, row_figures& f) {
    const ulp_format u = ulps_of(row.policy().facts());
    for (std::size_t m = 0; m < method_count; ++m) {
        f.error[m] = {error_in_ulps(row.value[m], row.exact_sum, u), relative_error(row.value[m], row.exact_sum)};
    }
    const int ulp_exponent = ulp_exponent_of(row.exact_sum, u);
    const exact_ratio sum_x = magnitude_of(row.magnitude_sum);
    const exact_ratio s = magnitude_of(row.exact_sum);
    const std::int64_t n = row.terms;
    const bound_format b = bounds_of(row.policy());
    f.condition = condition_number(sum_x, s);
    bound_operands operands{n, sum_x, s, f.pairwise_depth};
    operands.block = row.parameters.block;
    operands.sumk = row.parameters.sumk;
    for (std::size_t m = 0; m < method_count; ++m) {
        // A method summed only when asked for has no value where it was not.
        if (method_table[m].when_asked && !row.computed[m]) {
            f.bound_ulps[m] = no_bound;
            continue;
        }
        // One rounding of a sum that is a number: to nearest, half an ulp
        // (u |s| is the formula's, the form the condition sweep draws).
        const bound_formula formula = method_table[m].bound;
        f.bound_ulps[m] = formula == bound_formula::one_rounding
                              ? row.policy().one_rounding_ulps()
                              : in_ulps(bound_by(formula, operands_of(m, operands, row.format), b), ulp_exponent);
    }
    f.ordinary_gamma_bound_ulps = in_ulps(ordinary_error_bound(n, sum_x, b), ulp_exponent);
    f.ordinary_running_bound_ulps =
        row.ordinary_partials_finite ? in_ulps(running_error_bound(magnitude_of(row.ordinary_partials), b), ulp_exponent)
                                     : no_bound;
    if (row.has_series_value) {
        // Both are within binary128's range and the exact sum of the series
        // is exact in it; the difference, some 1e-8 of sums below 25, keeps
        // about 26 digits: plenty for the 2 shown.
        const binary128 off = row.exact - row.series_value;
        f.term_rounding_ulps = static_cast<double>(off / power_of_two<binary128>(ulp_exponent));
        f.term_rounding_relative = static_cast<double>(off / row.series_value);
    }
    f.overflowed = some_sum_overflowed(row);
}

// Every method's probabilistic bound at `confidence`, from the same exact
// sums, rounded upward; none in a mode that has no probabilistic model. A
// method without such a bound keeps its NaN.
void probabilistic_figures(const comparison_row& row, double confidence, row_figures& f) {
    const arithmetic_policy policy = row.policy();
    const std::optional<probabilistic_model> model = probabilistic_model_of(policy);
    if (model) f.lambda = confidence_lambda(row.terms, confidence, model->unit_exponent);
    const int ulp_exponent = ulp_exponent_of(row.exact_sum, ulps_of(policy.facts()));
    const bound_operands operands{row.terms, magnitude_of(row.magnitude_sum), magnitude_of(row.exact_sum),
                                  f.pairwise_depth};
    for (std::size_t m = 0; m < method_count; ++m) {
        const bound_formula formula = method_table[m].bound;
        if (!has_probabilistic_bound(formula)) continue;
        f.probabilistic_ulps[m] =
            model ? in_ulps_above(probabilistic_bound_by(formula, operands_of(m, operands, row.format), confidence,
                                                       *model, bounds_of(policy)),
                                ulp_exponent)
                : no_bound;
    }
}

// A binary32 list with an infinity or a NaN: its exact sum is no number, the
// errors are measured against sumerr's binary128 sum, and there is no
// condition number and no bound.
void figures_without_exact_sum(const comparison_row& row, row_figures& f) {
    const ulp_format u = ulps_of(row.policy().facts());
    for (std::size_t m = 0; m < method_count; ++m) {
        f.error[m] = {error_in_ulps(row.value[m], row.exact, u), relative_error(row.value[m], row.exact)};
    }
    f.condition = std::numeric_limits<double>::quiet_NaN();
    f.bound_ulps.fill(no_bound);
    f.ordinary_gamma_bound_ulps = f.ordinary_running_bound_ulps = no_bound;
}

// A series' row whose exact sum is not formed: each method computed is
// measured against the series' value, the terms' rounding bounded in ulps
// of it (its ulp: the format's spacing at that value, a normal number
// above 1/2); no condition number and no bound (both need the exact sum).
void figures_against_series(const comparison_row& row, row_figures& f) {
    const arithmetic_policy policy = row.policy();
    const ulp_format u = ulps_of(policy.facts());
    for (std::size_t m = 0; m < method_count; ++m) {
        f.error[m] = row.computed[m] ? method_error{error_in_ulps(row.value[m], row.series_value, u),
                                                    relative_error(row.value[m], row.series_value)}
                                     : method_error{std::nan(""), std::nan("")};
    }
    f.condition = std::numeric_limits<double>::quiet_NaN();
    f.bound_ulps.fill(no_bound);
    f.ordinary_gamma_bound_ulps = f.ordinary_running_bound_ulps = no_bound;
    int exponent = 0;
    std::frexp(static_cast<double>(row.series_value), &exponent);
    const binary128 ulp = power_of_two<binary128>(exponent - policy.facts().precision);
    f.term_rounding_bound_ulps =
        static_cast<double>(term_rounding_bound(row.terms, policy.unit_roundoff_exponent()) / ulp);
    f.overflowed = some_sum_overflowed(row);
}

}  // namespace

row_figures figures_of(const comparison_row& row, double confidence) {
    row_figures f{};
    f.pairwise_depth = pairwise_sum::rounding_depth(row.terms);
    f.term_rounding_ulps = f.term_rounding_relative = f.term_rounding_bound_ulps = std::nan("");
    f.overflowed = false;
    f.probabilistic_ulps.fill(std::nan(""));
    f.lambda = std::nan("");
    if (!row.exact_formed) {
        figures_against_series(row, f);
    } else if (row.exact_known) {
        exact_figures(row, f);
    } else {
        figures_without_exact_sum(row, f);
    }
    if (confidence > 0) {
        if (row.exact_formed && row.exact_known) {
            probabilistic_figures(row, confidence, f);
        } else {
            // No exact sum to measure against: like every bound, none.
            for (std::size_t m = 0; m < method_count; ++m)
                if (has_probabilistic_bound(method_table[m].bound)) f.probabilistic_ulps[m] = no_bound;
        }
    }
    return f;
}
