#include "compare/figures/ulp_error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/binary_parts.h"
#include "engine/list_sums.h"

binary128 ulp_of(binary128 v, ulp_format f) {
    const int fraction_bits = f.precision - 1;
    const auto parts = decompose(v);
    switch (parts.kind) {
        case value_class::nan: return v;
        case value_class::infinite: return static_cast<binary128>(std::numeric_limits<double>::infinity());
        case value_class::zero: break;
        case value_class::finite: {
            // |v| = significand * 2^exponent, so its leading bit stands at
            // 2^(exponent + width - 1). binary128's subnormals, far below
            // the formats' numbers, fall under the subnormal spacing with them.
            const int top = parts.exponent + static_cast<int>(std::bit_width(parts.significand)) - 1;
            if (top >= f.min_exponent) return power_of_two<binary128>(top - fraction_bits);
            break;
        }
    }
    return power_of_two<binary128>(f.min_exponent - fraction_bits);
}

double error_in_ulps(double value, binary128 exact, ulp_format f) {
    return static_cast<double>((static_cast<binary128>(value) - exact) / ulp_of(exact, f));
}

double relative_error(double value, binary128 exact) {
    const binary128 v = static_cast<binary128>(value);
    if (v == exact) return 0.0;
    const binary128 magnitude = exact < 0 ? -exact : exact;
    return static_cast<double>((v - exact) / magnitude);
}

binary32 rounded_to_binary32(binary128 exact) { return static_cast<binary32>(exact); }

int ulp_exponent_of(const binary64_fixed_sum& exact, ulp_format f) {
    // The sum is a count of 2^-1074 below 2^bit_width: its leading bit stands
    // at 2^(bit_width - 1 - 1074), the spacing p - 1 bits lower, never below
    // the subnormal spacing 2^(e_min - p + 1) (2^-149 for binary32).
    const int top = exact.bit_width() - 1 + binary64_fixed_sum::unit_exponent;
    return std::max(top - (f.precision - 1), f.min_exponent - (f.precision - 1));
}

namespace {

// value - exact for a finite value, exactly: every finite binary64 value is a
// whole count of 2^-1074 within the fixed point.
binary64_fixed_sum difference_from(double value, const binary64_fixed_sum& exact) {
    binary64_fixed_sum v;
    fixed_sum_of(static_cast<binary128>(value), v);
    return difference(v, exact);
}

}  // namespace

double error_in_ulps(double value, const binary64_fixed_sum& exact, ulp_format f) {
    if (!std::isfinite(value)) return value;
    return to_binary64(difference_from(value, exact), -ulp_exponent_of(exact, f));
}

double relative_error(double value, const binary64_fixed_sum& exact) {
    if (!std::isfinite(value)) return value;
    const binary64_fixed_sum d = difference_from(value, exact);
    if (d.is_zero()) return 0.0;
    if (exact.is_zero()) return to_binary64(d) / 0.0;
    // Scaled by 2^-top, the sum lies in [1, 2) and is rounded to 53 bits as
    // it was. Where the difference and the sum, unscaled, are normal binary64
    // numbers (every binary32 sum: both lie between 2^-149 and 2^340), each
    // scaled rounding is the unscaled one times 2^-top, and the quotient is
    // the same. Elsewhere the scaled difference is the relative error itself,
    // rounded once: an infinity or a subnormal only where the relative error
    // is beyond binary64's range.
    const int top = exact.bit_width() - 1 + binary64_fixed_sum::unit_exponent;
    return to_binary64(d, -top) / std::fabs(to_binary64(exact, -top));
}
