#include "compare/methods/format_rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/binary_parts.h"

// ROUNDING THE ENCODING
//
// A finite binary32 x = (-1)^s * m * 2^(max(E, 1) - 150), m below 2^24 (a
// binary64 one: m below 2^53, 2^(max(E, 1) - 1075)). The
// target keeps p bits below its leading bit, and no bit below its subnormal
// spacing 2^(e_min - p + 1). So the bits of x from position d up are kept,
// where d = 24 - p for a result in the normal range, more where the result is
// subnormal (its lowest kept bit is 2^(e_min - p + 1)). The kept part
// q = floor(m / 2^d) is rounded up where the mode's rule says so from the
// dropped bits (rounding_mode.h; to nearest: when they exceed half a unit
// of q, or equal it and q is odd); a carry out of q is a binade higher,
// which is the same number as q + 1 at the same spacing, so it needs no
// special case: q + 1 shifted back is the rounded value. A value of
// 2^(e_max + 1) or more after rounding is an overflow (IEEE 754 overflows
// exactly when the value, rounded to unbounded exponent, is at least
// 2^(e_max + 1)), which the mode makes an infinity or the largest finite
// number (a format without infinities: beyond_largest_finite then).
//
// Modes the argument covers: every mode that draws nothing (the decision
// is the mode's own rule on the dropped bits; round_encoding checks it). It
// rounds a value the holding type holds exactly; that one operation of the
// holding type rounded so is the format's operation is proved to nearest
// only (format_arithmetic.h, which checks it where it takes this path).

namespace {

template <rounding_mode Mode, class V>
V round_encoding(V x, int precision, int min_exponent, int max_exponent) {
    static_assert(!is_stochastic(Mode), "a stochastic rounding draws: exact_rounding.h");
    using layout = binary_layout<V>;
    const bits_of_t<V> bits = bits_of(x);
    const bool negative = (bits & layout::sign_bit) != 0;
    const int biased = static_cast<int>((bits >> layout::fraction_bits) & layout::max_biased);
    if (biased == layout::max_biased) return (bits & layout::fraction_mask) != 0 ? std::numeric_limits<V>::quiet_NaN() : x;
    bits_of_t<V> m = bits & layout::fraction_mask;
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
        if (drop > layout::fraction_bits + 2) {
            // Below half the smallest subnormal: every bit of m is below half a unit of q = 0.
            q = rounds_up(Mode, {false, true}, false, negative) ? 1 : 0;
        } else {
            const std::uint64_t half = std::uint64_t{1} << (drop - 1);
            q = m >> drop;
            q += rounds_up(Mode, {(m & half) != 0, (m & (half - 1)) != 0}, (q & 1) != 0, negative) ? 1 : 0;
        }
    }
    // The result q * 2^lowest (or m * 2^scale unchanged when drop <= 0).
    const int exponent = drop > 0 ? lowest : scale;
    if (q != 0 && exponent + static_cast<int>(std::bit_width(q)) - 1 > max_exponent) {
        // The largest finite number (2^p - 1) 2^(e_max - p + 1) where the
        // mode gives no infinity: exact in binary64, and a number of V.
        const V big = overflows_to_infinity(Mode, negative)
                          ? std::numeric_limits<V>::infinity()
                          : static_cast<V>(std::ldexp(std::ldexp(1.0, precision) - 1, max_exponent - precision + 1));
        return negative ? -big : big;
    }
    // q is below 2^53 (p + 1 bits where bits were dropped) and 2^exponent is a normal
    // binary64 number (exponent >= e_min - p + 1 >= -1021 for the formats
    // held in binary64, -149 for those in binary32): the product is exact in
    // binary64, and it is a number of V by construction, so the conversion
    // is exact.
    const auto magnitude = static_cast<V>(static_cast<double>(q) * power_of_two<double>(exponent));
    return negative ? -magnitude : magnitude;
}

}  // namespace

template <arithmetic_policy P>
binary32 round_binary32_to(binary32 x) {
    static_assert(held_in_binary32(P.format), "a format held in binary32");
    constexpr format_traits t = P.facts();
    return beyond_largest_finite<P.mode>(round_encoding<P.mode>(x, t.precision, t.min_exponent, t.max_exponent), t);
}

template binary32 round_binary32_to<binary16_nearest>(binary32);
template binary32 round_binary32_to<bfloat16_nearest>(binary32);
template binary32 round_binary32_to<e4m3_nearest>(binary32);
template binary32 round_binary32_to<e5m2_nearest>(binary32);
template binary32 round_binary32_to<tf32_nearest>(binary32);

template <rounding_mode Mode>
double round_binary64_to(double x, const format_facts& f) {
    return beyond_largest_finite<Mode>(round_encoding<Mode>(x, f.precision, f.min_exponent, f.max_exponent), f);
}

template double round_binary64_to<rounding_mode::nearest_even>(double, const format_facts&);
