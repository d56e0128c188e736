#include "compare/figures/probabilistic_bounds.h"

#include <cmath>

#include "base/binary128_math.h"
#include "base/binary_parts.h"

namespace {

constexpr const char* independent_mean_zero = "the rounding errors taken as independent random variables of mean zero";

// A finite binary128 value >= 0, exactly.
exact_ratio exactly(binary128 v) {
    const auto parts = decompose(v);
    return ratio_of(parts.significand, parts.exponent);
}

// L = ln(2n / (1 - C)) = ln(2n) - ln(1 - C): both terms positive (2n >= 2,
// 1 - C < 1), so their sum loses nothing to cancellation.
binary128 log_term(std::int64_t n, double confidence) {
    return natural_log(2 * static_cast<binary128>(n)) - natural_log_1p(-static_cast<binary128>(confidence));
}

}  // namespace

std::optional<probabilistic_model> probabilistic_model_of(arithmetic_policy policy) {
    const format_traits t = policy.facts();
    switch (policy.mode) {
        case rounding_mode::nearest_even:
            // |delta| <= u = 2^-p: the mode's own unit roundoff. The errors'
            // being of mean zero is an assumption on the data, which fails
            // where they share a sign (terms lost whole to a sum that has
            // stopped growing, or each rounded the same way).
            return probabilistic_model{-t.precision, -t.wider.precision, false, independent_mean_zero};
        case rounding_mode::stochastic:
            // Away from the lower neighbour with probability the distance
            // from it over the spacing: |delta| < 2u, and the errors are of
            // mean zero and mean independent for any data.
            return probabilistic_model{1 - t.precision, 1 - t.wider.precision, true,
                                       "stochastic rounding: errors of mean zero for any data, 2u for u (Connolly, "
                                       "Higham, Mary)"};
        case rounding_mode::stochastic_equal:
            // Either neighbour with probability 1/2: |delta| < 2u, but its
            // error is of mean zero only on average over the data.
            return probabilistic_model{1 - t.precision, 1 - t.wider.precision, true,
                                       "the rounding errors taken as independent, of mean zero, with 2u for u"};
        case rounding_mode::to_odd:
            // |delta| < 2u, of mean zero on data spread evenly between
            // neighbours.
            return probabilistic_model{1 - t.precision, 1 - t.wider.precision, false,
                                       "the rounding errors taken as independent, of mean zero, with 2u for u"};
        case rounding_mode::toward_zero:
        case rounding_mode::upward:
        case rounding_mode::downward:
            // Every error has the sign the mode gives it, never of mean zero.
            break;
    }
    return std::nullopt;
}

double shown_confidence(double asked, arithmetic_policy policy) {
    if (asked > 0) return asked;
    const std::optional<probabilistic_model> model = probabilistic_model_of(policy);
    return model && model->stochastic ? stochastic_default_confidence : 0;
}

double confidence_lambda(std::int64_t n, double confidence, int unit_exponent) {
    if (n < 1 || unit_exponent >= 0) return std::nan("");
    const binary128 v = power_of_two<binary128>(unit_exponent);
    return static_cast<double>(square_root(2 * log_term(n, confidence)) / (1 - v));
}

// NOT UNDERSTATED
//
// With v = 2^-r (r >= 1), v / (1 - v) = 1 / (2^r - 1), and with
// lambda = sqrt(2L) / (1 - v) the exponent is
//   x = lambda sqrt(k) v + k v^2 / (1 - v) = (sqrt(2 k L) + k v) / (2^r - 1).
// Its steps in binary128, each rounded to nearest: 2n, 2k, k v and 2^r - 1
// are exact (integers below 2^113 and a power of two); the products, the
// sums of two positive numbers, the quotient and the square root are
// correctly rounded, a relative error of at most 2^-113 each; ln, ln(1 + x)
// and e^x - 1 are within a few ulps (the C library lists at most 3), at most
// 16 ulps allowed here: 2^-108 each. So L errs by at most 2^-108 + 2^-113
// relatively, 2kL by one rounding more, its square root by half of that and
// one rounding, the sum and the quotient by one rounding each: x by less
// than 2^-107 relatively. A relative error e of x changes e^x - 1 by a
// relative (x e^x / (e^x - 1)) e <= (1 + x) e, and x is below 11357
// wherever e^x - 1 is finite in binary128 (below 2^16384), so (1 + x) e <
// 2^14 * 2^-107 = 2^-93; with e^x - 1's own 2^-108, the computed g is
// within 2^-92 of gamma~(k) relatively. g (1 + 2^-80), formed exactly, is
// then above gamma~(k) and within 2^-79 of it.
error_bound probabilistic_gamma(std::int64_t k, std::int64_t n, double confidence, int unit_exponent) {
    if (unit_exponent >= 0) return std::nullopt;  // v >= 1: Q(lambda, n) = 1 - 2n < C for every lambda
    if (k <= 0 || n < 1) return ratio_of(0);
    const int r = -unit_exponent;
    const binary128 kk = static_cast<binary128>(k);
    const binary128 root = square_root(2 * kk * log_term(n, confidence));
    const binary128 x = (root + kk * power_of_two<binary128>(unit_exponent)) / (power_of_two<binary128>(r) - 1);
    const binary128 g = exp_minus_1(x);
    // An infinity, or a value near one: nothing a table can show (far beyond
    // binary64's range in any unit).
    if (!(g < power_of_two<binary128>(16383))) return std::nullopt;
    return exactly(g) * (ratio_of(1) + ratio_of(1, -80));
}

error_bound probabilistic_bound_by(bound_formula formula, const bound_operands& x, double confidence,
                                   const probabilistic_model& model, bound_format f) {
    const auto times_s = [&x](const error_bound& g) -> error_bound {
        if (!g) return std::nullopt;
        return *g * x.magnitudes;
    };
    switch (formula) {
        case bound_formula::ordinary_any_n:
            return times_s(probabilistic_gamma(x.n - 1, x.n, confidence, model.unit_exponent));
        case bound_formula::tree:
            // A tree with some roundings to the wider format (numpy's binary16
            // sum in binary32): each of those errs by at most u' <= u, so the
            // model with u over all tree_depth + wide_tree_depth factors holds.
            return times_s(
                probabilistic_gamma(x.tree_depth + x.wide_tree_depth, x.n, confidence, model.unit_exponent));
        case bound_formula::wider: {
            // As wider_error_bound, with the wider sum's gamma'(n - 1)
            // replaced: |t - exact| <= gamma~'(n - 1) S with probability
            // Q(lambda', n), and the one rounding of t bounded always.
            const exact_ratio u = ratio_of(1, -f.roundoff_bits);
            const exact_ratio rounding = larger(u * x.exact_magnitude, ratio_of(1, f.subnormal_rounding_exponent));
            const error_bound g = probabilistic_gamma(x.n - 1, x.n, confidence, model.wider_unit_exponent);
            if (!g) return std::nullopt;
            return rounding + (ratio_of(1) + u) * *g * x.magnitudes;
        }
        case bound_formula::sum2:
        case bound_formula::kahan_first_order:
        case bound_formula::sum_k3:
        case bound_formula::blocked:
        case bound_formula::one_rounding: break;
    }
    return std::nullopt;
}
