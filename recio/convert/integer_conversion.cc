/*
 * Turns characters into a 32-bit integer either digit by digit in 64 bits or through binary64,
 * testing the range before narrowing.
 */
#include "recio/convert/integer_conversion.h"

#include <cmath>

#include "recio/convert/decimal_to_binary.h"

std::optional<std::int32_t> decimal_to_int32(std::string_view chars) {
    const char* p = chars.data();
    const char* const end = p + chars.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end) return std::nullopt;
    // Accumulate the magnitude; stop caring once it passes 2^31.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        // Past the limit the magnitude stays frozen while later characters are still checked; it
        // never exceeds 2^31 * 10 + 9, so no digit count overflows.
        if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> real_to_int32(std::string_view chars) {
    const std::optional<double> x = decimal_to_binary64(chars);
    // NaN must stop here: it would pass both range comparisons below.
    if (!x || !std::isfinite(*x)) return std::nullopt;
    // Truncating before the range test accepts 2147483647.9 as 2147483647.
    const double t = std::trunc(*x);
    if (t < -2147483648.0 || t > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(t);
}
