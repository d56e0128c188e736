#include "compare/input/values_list.h"

#include <cmath>
#include <optional>

#include "base/narrow_rounding.h"
#include "recio/convert/big_natural.h"

#include "base/failure_number.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The fields of one line, its comment removed.
std::vector<std::string_view> fields_of(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_separator(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_separator(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// |decimal| compared with |d| = M * 2^E exactly: -1, 0 or 1. The decimal is
// D * 10^scale = D * 5^scale * 2^scale with D all its mantissa's digits; the
// powers of 5 go to the side where they multiply, the powers of 2 are
// evened out by shifting the side of the larger one.
int compare_decimal(const decimal_number& r, double d) {
    big_natural left(0);
    for (const char* p = r.mantissa_begin; p != r.mantissa_end; ++p) {
        if (*p >= '0' && *p <= '9') left.multiply_add(10, static_cast<std::uint64_t>(*p - '0'));
    }
    int e = 0;
    const double fraction = std::frexp(std::fabs(d), &e);
    big_natural right(static_cast<unsigned __int128>(std::ldexp(fraction, 53)));
    const std::int64_t right_two = e - 53;
    const std::int64_t scale = r.scale;
    if (scale >= 0) {
        left.multiply_by_power_of_5(static_cast<int>(scale));
    } else {
        right.multiply_by_power_of_5(static_cast<int>(-scale));
    }
    if (scale > right_two) {
        left.shift_left(static_cast<int>(scale - right_two));
    } else {
        right.shift_left(static_cast<int>(right_two - scale));
    }
    return compare(left, right);
}

}  // namespace

// WHY ONE ROUNDING
// The decimal is first rounded to binary64 (correctly), d, and d to the
// format. Where d is no halfway point between two neighbours of the format,
// the decimal lies strictly on the same side of every halfway point as d
// does (a halfway point of a format of at most 24 bits within binary64's
// range is a binary64 number, and rounding to nearest never crosses a
// binary64 number), so both roundings give the same neighbour. Where d is a
// halfway point, the decimal is compared with it exactly: above goes up,
// below goes down, equal takes the even one.
std::optional<double> decimal_to_narrow(std::string_view chars, int precision, int min_exponent, int max_exponent) {
    const std::optional<double> wide = decimal_to_binary64(chars);
    if (!wide) return wide;
    const double d = *wide;
    const double r = round_to_narrow_format(d, precision, min_exponent, max_exponent);
    if (!std::isfinite(d) || d == 0) return r;
    int e = 0;
    std::frexp(d, &e);
    const int spacing = std::max(e - precision, min_exponent - precision + 1);
    const double scaled = std::ldexp(std::fabs(d), -spacing);
    if (scaled - std::floor(scaled) != 0.5) return r;
    decimal_number number;
    const char* const end = chars.data() + chars.size();
    if (scan_decimal(chars.data(), end, number) != end) return r;
    const int side = compare_decimal(number, d);
    if (side == 0) return r;
    const double neighbour = std::ldexp(side > 0 ? std::ceil(scaled) : std::floor(scaled), spacing);
    return round_to_narrow_format(std::copysign(neighbour, d), precision, min_exponent, max_exponent);
}

values_list parse_values(std::string_view text, const values_format& format) {
    values_list r;
    bool header_possible = true;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::vector<std::string_view> fields = fields_of(line);
        if (fields.empty()) continue;
        if (header_possible) {
            header_possible = false;
            bool any_number = false;
            for (std::string_view f : fields) any_number = any_number || decimal_to_binary64(f).has_value();
            if (!any_number) continue;
        }
        for (std::string_view f : fields) {
            if (!format.binary32) {
                const std::optional<double> v =
                    format.binary64 ? decimal_to_binary64(f)
                                    : decimal_to_narrow(f, format.precision, format.min_exponent, format.max_exponent);
                if (v && std::isfinite(*v)) {
                    r.format_values.push_back(*v);
                    continue;
                }
                // In another format the exact sum is the reference, which
                // takes finite values only.
                const std::string where = "line " + std::to_string(line_number) + ": '" + std::string(f) + "'";
                if (!v) {
                    r.error = where + " is not a number";
                    r.status = msg::list_syntax;
                } else {
                    r.error = where + (std::isfinite(*decimal_to_binary64(f)) ? " is beyond the range of " : " is no finite number of ") + format.name;
                    r.status = msg::input_conversion;
                }
                return r;
            }
            const std::optional<binary32> v = decimal_to_binary32(f);
            if (v) {
                r.values.push_back(*v);
                continue;
            }
            const bool number = decimal_to_binary64(f).has_value();
            r.error = "line " + std::to_string(line_number) + ": '" + std::string(f) +
                      (number ? "' is beyond the range of binary32" : "' is not a number");
            r.status = number ? msg::input_conversion : msg::list_syntax;
            return r;
        }
    }
    return r;
}
