// The encodings of a format of IEEE 754's layout (number_format.h: a sign
// bit, an exponent field biased by 1 - e_min, the p - 1 fraction bits),
// e4m3's without infinities included: the value of a pattern and the
// pattern of a value, for formats of at most 64 bits whose values binary64
// holds (every format the companion has but binary128).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "compare/formats/number_format.h"

// The value the low storage_bits of w encode: a NaN as binary64's quiet
// NaN, of the pattern's sign.
inline double decoded_value(const format_facts& f, std::uint64_t w) {
    const int fraction_bits = f.fraction_bits();
    const std::uint64_t top_field = (std::uint64_t{1} << f.exponent_bits()) - 1;
    const std::uint64_t fraction_ones = (std::uint64_t{1} << fraction_bits) - 1;
    const std::uint64_t m = w & fraction_ones;
    const std::uint64_t e = w >> fraction_bits & top_field;
    const bool negative = (w >> (f.storage_bits - 1) & 1) != 0;
    double v;
    if (e == top_field && (f.infinities || m == fraction_ones)) {
        // IEEE 754: infinity or NaN; without infinities the one NaN.
        v = m == 0 && f.infinities ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    } else {
        // Exact: the significand has at most 53 bits and the power of two
        // lies within binary64's range.
        const auto significand = static_cast<double>(e == 0 ? m : m | std::uint64_t{1} << fraction_bits);
        v = std::ldexp(significand, std::max(static_cast<int>(e), 1) - f.bias() - fraction_bits);
    }
    return negative ? -v : v;
}

// The pattern of a number of the format (a value decoded_value gives back,
// -0 with the sign bit), or of an infinity or NaN: +-infinity, and the
// quiet NaN with the highest fraction bit (all fraction bits without
// infinities).
inline std::uint64_t encoding_of(const format_facts& f, double v) {
    const int fraction_bits = f.fraction_bits();
    const std::uint64_t top_field = (std::uint64_t{1} << f.exponent_bits()) - 1;
    const std::uint64_t sign = std::signbit(v) ? std::uint64_t{1} << (f.storage_bits - 1) : 0;
    if (std::isnan(v)) {
        const std::uint64_t m = f.infinities ? std::uint64_t{1} << (fraction_bits - 1) : (std::uint64_t{1} << fraction_bits) - 1;
        return sign | top_field << fraction_bits | m;
    }
    if (std::isinf(v)) return sign | top_field << fraction_bits;
    const double a = std::fabs(v);
    if (a < std::ldexp(1.0, f.min_exponent)) {
        // A subnormal (or 0): the exponent field 0, the fraction a / 2^(e_min - p + 1).
        return sign | static_cast<std::uint64_t>(std::ldexp(a, -f.subnormal_exponent()));
    }
    int e = 0;
    const double fraction = std::frexp(a, &e);  // a = fraction 2^e, 1/2 <= fraction < 1
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, fraction_bits + 1));
    const auto biased = static_cast<std::uint64_t>(e - 1 + f.bias());
    return sign | biased << fraction_bits | (significand & ((std::uint64_t{1} << fraction_bits) - 1));
}
