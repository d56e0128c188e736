#include "compare/figures/ulp_error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/binary_parts.h"
#include "engine/list_sums.h"

namespace {

// binary32: 23 fraction bits, normal numbers from 2^-126.
constexpr int binary32_fraction_bits = binary_layout<binary32>::fraction_bits;
constexpr int binary32_min_normal = 1 - binary_layout<binary32>::bias;

}  // namespace

binary128 binary32_ulp(binary128 v) {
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
            if (top >= binary32_min_normal) return power_of_two<binary128>(top - binary32_fraction_bits);
            break;
        }
    }
    return power_of_two<binary128>(binary32_min_normal - binary32_fraction_bits);
}

double error_in_ulps(binary32 value, binary128 exact) {
    return static_cast<double>((widen(value) - exact) / binary32_ulp(exact));
}

double relative_error(binary32 value, binary128 exact) {
    const binary128 v = widen(value);
    if (v == exact) return 0.0;
    const binary128 magnitude = exact < 0 ? -exact : exact;
    return static_cast<double>((v - exact) / magnitude);
}

binary32 rounded_to_binary32(binary128 exact) { return static_cast<binary32>(exact); }

int binary32_ulp_exponent(const exact_fixed_sum& exact) {
    // The sum is a count of 2^-149 below 2^bit_width: its leading bit stands
    // at 2^(bit_width - 1 - 149), the spacing 23 bits lower, never below the
    // subnormal spacing 2^-149.
    const int top = exact.bit_width() - 1 + exact_fixed_sum::unit_exponent;
    return std::max(top - binary32_fraction_bits, binary32_min_normal - binary32_fraction_bits);
}

namespace {

// value - exact for a finite value, exactly.
exact_fixed_sum difference_from(binary32 value, const exact_fixed_sum& exact) {
    return difference(fixed_sum_of(value), exact);
}

}  // namespace

double error_in_ulps(binary32 value, const exact_fixed_sum& exact) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    return to_binary64(difference_from(value, exact), -binary32_ulp_exponent(exact));
}

double relative_error(binary32 value, const exact_fixed_sum& exact) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    const exact_fixed_sum d = difference_from(value, exact);
    if (d.is_zero()) return 0.0;
    // Both are whole counts of 2^-149 below 2^340: within binary64's range.
    return to_binary64(d) / std::fabs(to_binary64(exact));
}
