#include "compare/figures/ulp_error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/binary_parts.h"
#include "engine/list_sums.h"

binary128 binary32_ulp(binary128 v, int precision, int min_exponent) {
    const int fraction_bits = precision - 1;
    const auto parts = decompose(v);
    switch (parts.kind) {
        case value_class::nan: return v;
        case value_class::infinite: return static_cast<binary128>(std::numeric_limits<double>::infinity());
        case value_class::zero: break;
        case value_class::finite: {
            // |v| = significand * 2^exponent, so its leading bit stands at
            // 2^(exponent + width - 1). binary128's subnormals, far below
            // binary32's numbers, fall under the subnormal spacing with them.
            const int top = parts.exponent + static_cast<int>(std::bit_width(parts.significand)) - 1;
            if (top >= min_exponent) return power_of_two<binary128>(top - fraction_bits);
            break;
        }
    }
    return power_of_two<binary128>(min_exponent - fraction_bits);
}

double error_in_ulps(double value, binary128 exact, int precision, int min_exponent) {
    return static_cast<double>((static_cast<binary128>(value) - exact) / binary32_ulp(exact, precision, min_exponent));
}

double relative_error(double value, binary128 exact) {
    const binary128 v = static_cast<binary128>(value);
    if (v == exact) return 0.0;
    const binary128 magnitude = exact < 0 ? -exact : exact;
    return static_cast<double>((v - exact) / magnitude);
}

binary32 rounded_to_binary32(binary128 exact) { return static_cast<binary32>(exact); }

int binary32_ulp_exponent(const exact_fixed_sum& exact, int precision, int min_exponent) {
    // The sum is a count of 2^-149 below 2^bit_width: its leading bit stands
    // at 2^(bit_width - 1 - 149), the spacing p - 1 bits lower, never below
    // the subnormal spacing 2^(e_min - p + 1) (2^-149 for binary32).
    const int top = exact.bit_width() - 1 + exact_fixed_sum::unit_exponent;
    return std::max(top - (precision - 1), min_exponent - (precision - 1));
}

namespace {

// value - exact for a finite value, exactly, where the value is a whole
// count of 2^-149 within the fixed point, as every binary32 number is (and
// every sum of binary64 terms that are): false for any other.
bool difference_from(double value, const exact_fixed_sum& exact, exact_fixed_sum& out) {
    exact_fixed_sum v;
    if (!fixed_sum_of(static_cast<binary128>(value), v)) return false;
    out = difference(v, exact);
    return true;
}

}  // namespace

double error_in_ulps(double value, const exact_fixed_sum& exact, int precision, int min_exponent) {
    if (!std::isfinite(value)) return value;
    exact_fixed_sum d;
    if (!difference_from(value, exact, d)) return std::numeric_limits<double>::quiet_NaN();
    return to_binary64(d, -binary32_ulp_exponent(exact, precision, min_exponent));
}

double relative_error(double value, const exact_fixed_sum& exact) {
    if (!std::isfinite(value)) return value;
    exact_fixed_sum d;
    if (!difference_from(value, exact, d)) return std::numeric_limits<double>::quiet_NaN();
    if (d.is_zero()) return 0.0;
    // Both are whole counts of 2^-149 below 2^340: within binary64's range.
    return to_binary64(d) / std::fabs(to_binary64(exact));
}
