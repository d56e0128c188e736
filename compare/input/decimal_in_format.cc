#include "compare/input/decimal_in_format.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "compare/formats/narrow_rounding.h"
#include "recio/convert/big_natural.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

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
//
// Modes the argument covers: round to nearest, ties to even (the binary64
// conversion is to nearest, and so is the rounding that must not cross a
// binary64 number).
template <rounding_mode Mode>
std::optional<double> decimal_to_narrow(std::string_view chars, int precision, int min_exponent, int max_exponent,
                                        evaluation how) {
    static_assert(Mode == rounding_mode::nearest_even, "one rounding through binary64 is proved to nearest only");
    const std::optional<double> wide = decimal_to_binary64(chars, how);
    if (!wide) return wide;
    const double d = *wide;
    const double r = round_to_narrow_format<Mode>(d, precision, min_exponent, max_exponent);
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
    return round_to_narrow_format<Mode>(std::copysign(neighbour, d), precision, min_exponent, max_exponent);
}

template std::optional<double> decimal_to_narrow<rounding_mode::nearest_even>(std::string_view, int, int, int,
                                                                              evaluation);

namespace {

format_facts facts_of(const values_format& format) {
    return {format.name, format.precision, format.min_exponent, format.max_exponent, 0, format.infinities};
}

}  // namespace

double rounded_in_format(double v, const values_format& format) {
    if (format.binary64) return v;
    return with_mode(format.rounding, [&](auto mode) { return round_to_narrow_format<mode.value>(v, facts_of(format)); });
}

std::optional<double> finite_in_format(std::string_view chars, const values_format& format) {
    // The decimal rounded once as IEEE 754 rounds it, and then, in a format
    // without infinities, beyond its largest number its NaN (narrow_rounding.h).
    const std::optional<double> v =
        format.binary64 ? decimal_to_binary64(chars, format.how) : with_mode(format.rounding, [&](auto mode) {
            const std::optional<double> r = decimal_to_narrow<mode.value>(
                chars, format.precision, format.min_exponent, format.max_exponent, format.how);
            return r ? std::optional<double>(beyond_largest_finite<mode.value>(*r, facts_of(format))) : r;
        });
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

std::string refusal_in_format(std::string_view chars, const values_format& format) {
    const std::optional<double> wide = decimal_to_binary64(chars, format.how);
    if (!wide) return "is not a number";
    return std::string(std::isfinite(*wide) ? "is beyond the range of " : "is no finite number of ") + format.name;
}
