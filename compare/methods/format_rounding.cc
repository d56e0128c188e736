#include "compare/methods/format_rounding.h"

#include "base/binary_parts.h"
#include "base/narrow_rounding.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// ROUNDING THE ENCODING
//
// A finite binary32 x = (-1)^s * m * 2^(max(E, 1) - 150), m below 2^24. The
// target keeps p bits below its leading bit, and no bit below its subnormal
// spacing 2^(e_min - p + 1). So the bits of x from position d up are kept,
// where d = 24 - p for a result in the normal range, more where the result is
// subnormal (its lowest kept bit is 2^(e_min - p + 1)). The kept part
// q = floor(m / 2^d) is rounded up when the dropped bits exceed half a unit of
// q, or equal it and q is odd; a carry out of q is a binade higher, which is
// the same number as q + 1 at the same spacing, so it needs no special case:
// q + 1 shifted back is the rounded value. A value of 2^(e_max + 1) or more
// after rounding is an overflow: an infinity (IEEE 754 rounds to infinity
// exactly when the value, rounded to unbounded exponent, is at least
// 2^(e_max + 1)).

namespace {

binary32 round_encoding(binary32 x, const format_traits& target) {
    using layout = binary_layout<binary32>;
    const int precision = target.precision, min_exponent = target.min_exponent, max_exponent = target.max_exponent;
    const std::uint32_t bits = bits_of(x);
    const bool negative = (bits & layout::sign_bit) != 0;
    const int biased = static_cast<int>((bits >> layout::fraction_bits) & layout::max_biased);
    if (biased == layout::max_biased) return (bits & layout::fraction_mask) != 0 ? std::numeric_limits<binary32>::quiet_NaN() : x;
    std::uint32_t m = bits & layout::fraction_mask;
    if (biased != 0) m |= layout::hidden_bit;
    if (m == 0) return x;
    // x = m * 2^(scale), scale = max(E, 1) - 150; the leading bit of m stands
    // at 2^(top), top = scale + bit_width(m) - 1.
    const int scale = layout::min_exponent + (biased == 0 ? 1 : biased) - 1;
    const int top = scale + static_cast<int>(std::bit_width(m)) - 1;
    // The lowest bit kept: p - 1 bits below the leading one, and never below
    // the subnormal spacing.
    const int lowest = std::max(top - precision + 1, min_exponent - precision + 1);
    const int drop = lowest - scale;
    std::uint64_t q = m;
    if (drop > 0) {
        if (drop > 25) {
            q = 0;  // below half the smallest subnormal: rounds to zero
        } else {
            const std::uint64_t half = std::uint64_t{1} << (drop - 1);
            const std::uint64_t rest = m & ((std::uint64_t{1} << drop) - 1);
            q = m >> drop;
            if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        }
    }
    // The result q * 2^lowest (or m * 2^scale unchanged when drop <= 0).
    const int exponent = drop > 0 ? lowest : scale;
    if (q != 0 && exponent + static_cast<int>(std::bit_width(q)) - 1 > max_exponent) {
        return negative ? -std::numeric_limits<binary32>::infinity() : std::numeric_limits<binary32>::infinity();
    }
    // q has at most 25 bits and 2^exponent lies within binary64's range: the
    // product is exact in binary64, and it is a binary32 number by
    // construction, so the conversion is exact.
    const binary32 magnitude = static_cast<binary32>(std::ldexp(static_cast<double>(q), exponent));
    return negative ? -magnitude : magnitude;
}

}  // namespace

binary32 round_to_binary16(binary32 x) { return round_encoding(x, traits_of(number_format::fp16)); }

binary32 round_to_bfloat16(binary32 x) { return round_encoding(x, traits_of(number_format::bf16)); }

double round_double_to_format(double x, number_format f) {
    if (f == number_format::fp64) return x;
    if (f == number_format::fp32) return static_cast<double>(static_cast<binary32>(x));
    const format_traits t = traits_of(f);
    return round_to_narrow_format(x, t.precision, t.min_exponent, t.max_exponent);
}
