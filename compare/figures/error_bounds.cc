#include "compare/figures/error_bounds.h"

#include <algorithm>
#include <limits>

// THE WIDEST FORMULA
//
// With p <= 53 (the formats' precisions), p' <= 113, term counts below 2^62
// and S, |s| below 2^2160 units of 2^-1074 (exact_fixed_sum.h), SumK's is
// the widest: (u + 3 gamma(k)^2) |s| has a numerator below 2^(2163 + 3p)
// over 2^(2p), gamma(2k)^3 S one below 2^(2160 + 3p) over 2^(3p); over one
// denominator, with the exponents aligned (p bits), below 2^(2164 + 6p) <=
// 2^2482, over 2^(5p). The wider format's bound stays below 2^2300, the
// condition number's quotient below 2^2222, FABsum's (B below 2^31) below
// 2^(2194 + 5p) over 2^(2p), a mixed tree's below 2^2274: all within
// exact_ratio's 3072 bits.
namespace {

using wide_count = unsigned __int128;

exact_ratio unit_roundoff(int roundoff_bits) { return ratio_of(1, -roundoff_bits); }

exact_ratio count(std::int64_t k) { return ratio_of(static_cast<wide_count>(k)); }

// 2^r, for r <= 113.
wide_count two_to(int roundoff_bits) { return static_cast<wide_count>(1) << roundoff_bits; }

// gamma(k) of a count known to be below 2^r.
exact_ratio gamma_below_one(std::int64_t k, int roundoff_bits) { return *gamma_factor(k, roundoff_bits); }

}  // namespace

double condition_number(const exact_ratio& magnitudes, const exact_ratio& exact_magnitude) {
    if (is_zero(magnitudes)) return std::numeric_limits<double>::quiet_NaN();
    if (is_zero(exact_magnitude)) return std::numeric_limits<double>::infinity();
    return to_binary64(magnitudes / exact_magnitude);
}

error_bound gamma_factor(std::int64_t k, int roundoff_bits) {
    if (k <= 0) return ratio_of(0);
    const wide_count whole = two_to(roundoff_bits);
    const auto ku = static_cast<wide_count>(k);
    if (ku >= whole) return std::nullopt;
    return ratio_of(ku) / ratio_of(whole - ku);
}

error_bound ordinary_error_bound(std::int64_t n, const exact_ratio& magnitudes, bound_format f) {
    if (n <= 1) return ratio_of(0);
    const error_bound g = gamma_factor(n - 1, f.roundoff_bits);
    if (!g) return std::nullopt;
    return *g * magnitudes;
}

error_bound ordinary_error_bound_any_n(std::int64_t n, const exact_ratio& magnitudes, bound_format f) {
    if (n <= 1) return ratio_of(0);
    return count(n - 1) * unit_roundoff(f.roundoff_bits) * magnitudes;
}

error_bound compensated_error_bound(std::int64_t n, const exact_ratio& magnitudes, const exact_ratio& exact_magnitude,
                                    bound_format f) {
    if (static_cast<wide_count>(n) >= two_to(f.roundoff_bits)) return std::nullopt;  // n u >= 1
    const exact_ratio g = gamma_below_one(n - 1, f.roundoff_bits);
    return unit_roundoff(f.roundoff_bits) * exact_magnitude + g * g * magnitudes;
}

error_bound kahan_first_order_bound(const exact_ratio& magnitudes, bound_format f) {
    return ratio_of(2) * unit_roundoff(f.roundoff_bits) * magnitudes;
}

error_bound sum_k3_error_bound(std::int64_t n, const exact_ratio& magnitudes, const exact_ratio& exact_magnitude,
                               bound_format f) {
    if (4 * static_cast<wide_count>(n) > two_to(f.roundoff_bits)) return std::nullopt;  // 4 n u > 1
    const exact_ratio g = gamma_below_one(n - 1, f.roundoff_bits);
    const exact_ratio g2 = gamma_below_one(2 * (n - 1), f.roundoff_bits);
    return (unit_roundoff(f.roundoff_bits) + ratio_of(3) * g * g) * exact_magnitude + g2 * g2 * g2 * magnitudes;
}

error_bound tree_error_bound(std::int64_t depth, const exact_ratio& magnitudes, bound_format f) {
    const error_bound g = gamma_factor(depth, f.roundoff_bits);
    if (!g) return std::nullopt;
    return *g * magnitudes;
}

error_bound mixed_tree_error_bound(std::int64_t depth, std::int64_t wide_depth, const exact_ratio& magnitudes,
                                   bound_format f) {
    if (wide_depth == 0) return tree_error_bound(depth, magnitudes, f);
    // t = (depth 2^(r' - r) + wide_depth) / 2^r', the count below 2^113
    // (depth below 2^62 < 2^(113 - 60) only where t < 1 can hold: larger
    // ones have no bound), so t / (1 - t) = k / (2^r' - k) exactly.
    const int shift = f.wider_roundoff_bits - f.roundoff_bits;
    if (depth < 0 || wide_depth < 0 || depth >= std::int64_t{1} << f.roundoff_bits) return std::nullopt;
    const wide_count k = (static_cast<wide_count>(depth) << shift) + static_cast<wide_count>(wide_depth);
    const wide_count whole = two_to(f.wider_roundoff_bits);
    if (k >= whole) return std::nullopt;
    return ratio_of(k) / ratio_of(whole - k) * magnitudes;
}

error_bound blocked_error_bound(std::int64_t n, std::int64_t block, const exact_ratio& magnitudes,
                                const exact_ratio& exact_magnitude, bound_format f) {
    if (n <= 0) return ratio_of(0);
    const std::int64_t blocks = (n - 1) / block + 1;
    if (static_cast<wide_count>(blocks) >= two_to(f.roundoff_bits)) return std::nullopt;  // m u >= 1
    const exact_ratio u = unit_roundoff(f.roundoff_bits);
    const exact_ratio e = count(std::min(block, n) - 1) * u;
    const exact_ratio g = gamma_below_one(blocks - 1, f.roundoff_bits);
    return u * exact_magnitude + ((ratio_of(1) + u) * e + g * g * (ratio_of(1) + e)) * magnitudes;
}

error_bound wider_error_bound(std::int64_t n, const exact_ratio& magnitudes, const exact_ratio& exact_magnitude,
                              bound_format f) {
    const exact_ratio u = unit_roundoff(f.roundoff_bits);
    const exact_ratio rounding = larger(u * exact_magnitude, ratio_of(1, f.subnormal_rounding_exponent));
    if (n <= 1) return rounding;
    const error_bound wide_gamma = gamma_factor(n - 1, f.wider_roundoff_bits);
    if (!wide_gamma) return std::nullopt;
    return rounding + (ratio_of(1) + u) * *wide_gamma * magnitudes;
}

error_bound bound_by(bound_formula formula, const bound_operands& x, bound_format f) {
    if (!f.to_nearest) {
        switch (formula) {
            case bound_formula::ordinary_any_n: return ordinary_error_bound(x.n, x.magnitudes, f);
            case bound_formula::sum2:
            case bound_formula::kahan_first_order:
            case bound_formula::sum_k3:
            case bound_formula::blocked: return std::nullopt;  // its block sums are Sum2's
            case bound_formula::tree:
            case bound_formula::wider:
            case bound_formula::one_rounding: break;
        }
    }
    switch (formula) {
        case bound_formula::ordinary_any_n: return ordinary_error_bound_any_n(x.n, x.magnitudes, f);
        case bound_formula::sum2: return compensated_error_bound(x.n, x.magnitudes, x.exact_magnitude, f);
        case bound_formula::kahan_first_order: return kahan_first_order_bound(x.magnitudes, f);
        case bound_formula::tree: return mixed_tree_error_bound(x.tree_depth, x.wide_tree_depth, x.magnitudes, f);
        case bound_formula::sum_k3: return sum_k3_error_bound(x.n, x.magnitudes, x.exact_magnitude, f);
        case bound_formula::wider: return wider_error_bound(x.n, x.magnitudes, x.exact_magnitude, f);
        case bound_formula::blocked: return blocked_error_bound(x.n, x.block, x.magnitudes, x.exact_magnitude, f);
        case bound_formula::one_rounding: break;
    }
    return unit_roundoff(f.roundoff_bits) * x.exact_magnitude;
}

error_bound running_error_bound(const exact_ratio& partials, bound_format f) {
    return unit_roundoff(f.roundoff_bits) * partials;
}
