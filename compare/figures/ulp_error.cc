#include "compare/figures/ulp_error.h"

#include <bit>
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
