#include "compare/output/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/binary128_text.h"
#include "recio/convert/big_natural.h"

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

// The magnitude of a non-zero sum as a whole number of decimal digits, most
// significant first, and how many of them stand after the point: M 2^-1074
// with t trailing zero bits in M is (M / 2^t) 2^-f with f = 1074 - t, that
// is (M / 2^t) 5^f / 10^f (f >= 0: a sum of 2^1074 units or more is a whole
// number, t capped at 1074). Taking out the zero bits first keeps the number
// as short as the value (a binary32 sum needs no more than 149 places).
struct scaled {
    std::string digits;
    int fraction_digits;
};

scaled scaled_digits(const binary64_fixed_sum& sum) {
    int trailing = 0;
    while (trailing < -binary64_fixed_sum::unit_exponent && !sum.bit(trailing)) ++trailing;
    big_natural m;
    for (std::size_t k = sum.magnitude.size(); k-- > 0;) {
        const std::uint64_t limb = sum.magnitude[k];
        m.multiply_add(std::uint64_t{1} << 32, limb >> 32);
        m.multiply_add(std::uint64_t{1} << 32, limb & 0xffffffffu);
    }
    m.shift_right(trailing);
    const int fraction_digits = -binary64_fixed_sum::unit_exponent - trailing;
    m.multiply_by_power_of_5(fraction_digits);
    return {m.to_decimal(), fraction_digits};
}

// A number of `precision` significant digits laid out as %.*g lays it out:
// `kept` its digits (the first not 0), `exponent` the decimal exponent of the
// first; trailing zeros dropped.
std::string general_layout(bool negative, std::string kept, int exponent, int precision) {
    kept.erase(kept.find_last_not_of('0') + 1);
    std::string out = negative ? "-" : "";
    // 1234e-6 -> 1.234e-06, 1234e12 -> 1.234e+15
    if (exponent < -4 || exponent >= precision) {
        out += kept[0];
        if (kept.size() > 1) out += '.' + kept.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        return out + tail;
    }
    // 1234e-4 -> 0.001234
    if (exponent < 0) return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + kept;
    // 1234e2 -> 123.4, 12e3 -> 1200
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (kept.size() <= whole) return out + kept + std::string(whole - kept.size(), '0');
    return out + kept.substr(0, whole) + '.' + kept.substr(whole);
}

}  // namespace

std::string binary32_text(binary32 v) {
    const double wide = static_cast<double>(v);
    if (!std::isfinite(wide)) return non_finite_text(wide, false);
    return printed("%.9g", wide);
}

std::string format_text(double v, number_format format) {
    if (format == number_format::fp32) return binary32_text(static_cast<binary32>(v));
    if (!std::isfinite(v)) return non_finite_text(v, false);
    return printed("%.*g", traits_of(format).print_digits, v);
}

// Why the shortest text of a format's value is that value exactly, read as
// binary64: a binary16 value is m 2^e with |m| < 2^11, e >= -24, below 2^16;
// a bfloat16 or binary32 value m 2^e with |m| < 2^24, e >= -149, below
// 2^128. Each is therefore m 2^e with |m| < 2^53, e >= -1074, below 2^1024:
// a binary64 value, held as itself. std::to_chars without a precision writes
// the decimal of fewest significant digits that reads back to the same
// binary64 number under round to nearest (strtod's rule), the nearest of
// them where several are that short; so the text read as binary64 is the
// format's value, whatever its format.
// It is the value's own decimal expansion (which ends: m 2^e with e < 0 is
// m 5^-e / 10^-e) whenever that has at most 15 significant digits, as
// 7.0859375 has: the expansion reads back, so the text has at most as many
// digits, and any other decimal v' of at most 15 digits with 10^E <= |v'|
// (10^E the leading power of ten of v) lies a whole step of 10^(E-14) from
// it, while reading back needs |v' - v| <= 2^-53 |v| < 1.2 10^(E-15);
// below 10^E the same holds with the step 10^(E-15), as such a v' needs
// |v| < 10^E (1 + 1.2 10^-15), where half a binary64 ulp is below
// 10^(E-15). A longer expansion may give way to a shorter text:
// 2^-24 = 5.9604644775390625e-08 is written 5.960464477539063e-08, which
// reads back to 2^-24 all the same (tests check both rules on every binary16
// and bfloat16 value).
// The digits come from to_chars in exponent form ("-2.858729257500902e+13"),
// laid out here as %.17g lays out a number (-28587292575009.02, 100, not
// 1e+02); to_chars' own general form decides by six digits, as plain %g
// does.
namespace {

// The fewest significant digits of a finite v != 0 that read back to it, and
// the decimal exponent of the first.
struct shortest_decimal {
    std::string digits;
    int exponent;
};

shortest_decimal shortest_digits_of(double v) {
    char text[32];  // the longest is 24: a sign, 17 digits, the point and "e-308"
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific);
    const std::string_view form(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t e = form.find('e');
    shortest_decimal d;
    for (const char ch : form.substr(0, e))
        if (ch != '.') d.digits += ch;
    d.exponent = std::atoi(std::string(form.substr(e + 1)).c_str());
    return d;
}

}  // namespace

std::string shortest_text(double v) {
    if (!std::isfinite(v)) return non_finite_text(v, false);
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    const shortest_decimal d = shortest_digits_of(v);
    return general_layout(v < 0, d.digits, d.exponent, 17);
}

std::string percent_text(double fraction) {
    if (!std::isfinite(fraction) || fraction == 0) return shortest_text(fraction * 100);
    // The decimal point of the shortest digits moved two places: 0.999 ->
    // 99.9, exactly the digits that were read, never 100 * 0.999 rounded.
    const shortest_decimal d = shortest_digits_of(fraction);
    return general_layout(fraction < 0, d.digits, d.exponent + 2, 40);
}

std::string exact_text(binary128 v, int digits) {
    if (v != v) return "nan";
    if (v == v + v && v != 0) return v > 0 ? "inf" : "-inf";
    char text[64];
    format_binary128(text, sizeof text, "%.*Qg", digits, v);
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

std::string exact_digits(const binary64_fixed_sum& sum) {
    if (sum.is_zero()) return "0";
    const scaled s = scaled_digits(sum);
    std::string digits = s.digits;
    const int fraction_digits = s.fraction_digits;
    if (digits.size() <= static_cast<std::size_t>(fraction_digits))
        digits.insert(0, static_cast<std::size_t>(fraction_digits) + 1 - digits.size(), '0');
    const std::size_t point = digits.size() - static_cast<std::size_t>(fraction_digits);
    std::string out = sum.negative ? "-" : "";
    out.append(digits, 0, point);
    const std::size_t last = digits.find_last_not_of('0');
    if (last >= point) {
        out += '.';
        out.append(digits, point, last + 1 - point);
    }
    return out;
}

std::string exact_text(const binary64_fixed_sum& sum, int digits) {
    if (sum.is_zero()) return "0";
    const scaled s = scaled_digits(sum);
    const std::string& all = s.digits;
    const int fraction_digits = s.fraction_digits;
    // The decimal exponent of the leading digit: the value is
    // all[0].all[1...] * 10^exponent.
    int exponent = static_cast<int>(all.size()) - 1 - fraction_digits;
    std::string kept = all.substr(0, static_cast<std::size_t>(digits));
    if (all.size() > kept.size()) {
        // The dropped digits are exact, so comparing them with 5000... decides.
        const char first = all[kept.size()];
        const bool rest = all.find_first_not_of('0', kept.size() + 1) != std::string::npos;
        const bool odd = (kept.back() - '0') % 2 != 0;
        if (first > '5' || (first == '5' && (rest || odd))) {
            std::size_t k = kept.size();
            while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
            if (k == 0) {
                kept.insert(kept.begin(), '1');
                kept.pop_back();
                ++exponent;
            } else {
                ++kept[k - 1];
            }
        }
    }
    return general_layout(sum.negative, kept, exponent, digits);
}
