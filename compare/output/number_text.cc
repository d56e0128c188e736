#include "compare/output/number_text.h"

#include <cmath>
#include <cstdio>

#include "base/binary128_text.h"

namespace {

// printf writes "-nan" for a NaN with its sign bit set, as the list reader
// makes from "nan"; a NaN has no sign worth showing.
const char* non_finite_text(double v, bool plus) {
    if (std::isnan(v)) return "nan";
    if (v > 0) return plus ? "+inf" : "inf";
    return "-inf";
}

std::string printed(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string printed(const char* format, int digits, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, digits, v);
    return text;
}

}  // namespace

std::string binary32_text(binary32 v) {
    const double wide = static_cast<double>(v);
    if (!std::isfinite(wide)) return non_finite_text(wide, false);
    return printed("%.9g", wide);
}

std::string exact_text(binary128 v) {
    if (v != v) return "nan";
    if (v == v + v && v != 0) return v > 0 ? "inf" : "-inf";
    char text[64];
    format_binary128(text, sizeof text, "%.17Qg", v);
    return text;
}

std::string ulps_text(double ulps, bool plus) {
    if (!std::isfinite(ulps)) return non_finite_text(ulps, plus);
    if (ulps == 0) return "0.0";  // exactly: the sign is kept for what rounds to 0.0
    const bool large = std::fabs(ulps) >= 1e9;
    if (plus) return printed(large ? "%+.1e" : "%+.1f", ulps);
    return printed(large ? "%.1e" : "%.1f", ulps);
}

std::string real_text(double v, int digits, bool exponent_form, bool plus) {
    if (!std::isfinite(v)) return non_finite_text(v, plus);
    if (exponent_form) return printed(plus ? "%+.*e" : "%.*e", digits, v);
    return printed(plus ? "%+.*g" : "%.*g", digits, v);
}
