#include "compare/input/decimal_in_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "compare/formats/exact_rounding.h"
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

// The facts of the format a values_format names.
format_facts facts_of(const values_format& format) {
    return {format.name, format.precision, format.min_exponent, format.max_exponent, 0, format.infinities};
}

// The digits of the decimal's exact magnitude v = W 10^scale (W every digit
// of its mantissa): floor(v 2^e) mod 2^64, and whether v 2^e is no integer.
// floor(floor(x / 2^a) / 5^c) = floor(x / (2^a 5^c)), and the quotient is
// no integer exactly when either division leaves a remainder.
fraction_word decimal_digits_at(const decimal_number& r, std::int64_t e) {
    big_natural n(0);
    for (const char* p = r.mantissa_begin; p != r.mantissa_end; ++p) {
        if (*p >= '0' && *p <= '9') n.multiply_add(10, static_cast<std::uint64_t>(*p - '0'));
    }
    bool rest = false;
    if (r.scale > 0) n.multiply_by_power_of_5(static_cast<int>(r.scale));
    const std::int64_t two = r.scale + e;
    if (two >= 0) {
        n.shift_left(static_cast<int>(two));
    } else {
        rest = n.any_bit_below(static_cast<int>(std::min<std::int64_t>(-two, 1 << 30)));
        n.shift_right(static_cast<int>(std::min<std::int64_t>(-two, 1 << 30)));
    }
    if (r.scale < 0 && !n.is_zero()) rest |= n.divide_by_power_of_5(static_cast<int>(-r.scale));
    std::uint64_t w = 0;
    for (int i = 0; i < 64; ++i) w |= static_cast<std::uint64_t>(n.bit(i)) << i;
    return {w, rest};
}

// The fraction a cut at 2^unit drops from the decimal: word k is the digits
// of v 2^(64 k - unit), of which q 2^(64 k) (q the kept part) is a multiple
// of 2^64 and so leaves the word as it is.
struct decimal_fraction {
    const decimal_number* number;
    int unit;

    fraction_word word(int k) const { return decimal_digits_at(*number, 64 * std::int64_t{k} - unit); }
};

// A value beyond the range is refused in every mode (an infinity here),
// also where the mode makes an overflow the largest finite number.
template <rounding_mode Mode, class Fraction, class Draws>
double rounded_or_refused(const exact_cut& c, const Fraction& fraction, const format_facts& t, Draws& draws) {
    bool overflowed = false;
    const double r = rounded_cut<Mode, double>(c, fraction, t, draws, &overflowed);
    return overflowed ? std::copysign(std::numeric_limits<double>::infinity(), r) : r;
}

// The decimal `number`, d its binary64 value to nearest (finite, not 0),
// rounded in a mode other than to nearest. d lies within half a binary64
// spacing of the decimal, and no binary64 number lies strictly between them
// (it would be nearer): where d is no number of the format, the decimal lies
// strictly inside the same gap between two numbers of the format as d (they
// are binary64 numbers too), so q is d's and the decimal is inexact; where d
// is one, the exact comparison says on which side of it the decimal lies:
// just above (q, inexact) or just below (the number below d, inexact, which
// at the foot of a binade above the subnormals is 2^p - 1 units of the one
// below), or neither (d itself, exact, which is still refused beyond the
// range). A deterministic mode needs no more (q, the sign and whether it is
// inexact decide its result). A stochastic one needs the fraction's digits
// themselves: from the decimal's exact value (decimal_fraction), the spacing
// from d's leading bit (one lower where d is a power of two and the decimal
// lies below it).
template <rounding_mode Mode>
double decimal_rounded(const decimal_number& number, double d, const format_facts& t, random_draws& draws) {
    two_part_fraction<std::uint64_t> of_d;
    exact_cut c = cut_of_sum(d, 0.0, t, of_d);
    if constexpr (is_stochastic(Mode)) {
        int e = 0;
        std::frexp(d, &e);
        const bool power_of_two = std::fabs(d) == std::ldexp(1.0, e - 1);
        const int top = e - 1 - (power_of_two && compare_decimal(number, d) < 0 ? 1 : 0);
        c.unit = std::max(top - t.precision + 1, t.subnormal_exponent());
        const decimal_fraction fraction{&number, c.unit};
        c.q = decimal_digits_at(number, -c.unit).word;
        c.first = fraction.word(1);
        return rounded_or_refused<Mode>(c, fraction, t, draws);
    } else {
        if (c.exact()) {
            // Equal to d, the cut stays exact: d itself, or refused where d
            // has the format's precision but an exponent above its largest.
            const int side = compare_decimal(number, d);
            if (side > 0) {
                c.first = {0, true};
            } else if (side < 0) {
                const bool foot = c.q == uint128{1} << (t.precision - 1) && c.unit > t.subnormal_exponent();
                c.q = foot ? (uint128{1} << t.precision) - 1 : c.q - 1;
                c.unit -= foot ? 1 : 0;
                c.first = {~std::uint64_t{0}, true};
            }
        } else {
            c.first.more = true;
        }
        return rounded_or_refused<Mode>(c, no_further_words{}, t, draws);
    }
}

}  // namespace

std::optional<double> decimal_in_mode(std::string_view chars, int precision, int min_exponent, int max_exponent,
                                      rounding_mode mode, random_draws& draws, evaluation how) {
    return decimal_in_mode(chars, format_facts{"", precision, min_exponent, max_exponent, 0}, mode, draws, how);
}

std::optional<double> decimal_in_mode(std::string_view chars, const format_facts& t, rounding_mode mode,
                                      random_draws& draws, evaluation how) {
    if (mode == rounding_mode::nearest_even) {
        if (t.precision == binary64_facts.precision) return decimal_to_binary64(chars, how);
        // Rounded as IEEE 754 rounds it, and then, in a format without
        // infinities, beyond its largest number its NaN (narrow_rounding.h).
        const std::optional<double> r =
            decimal_to_narrow<rounding_mode::nearest_even>(chars, t.precision, t.min_exponent, t.max_exponent, how);
        return r ? std::optional<double>(beyond_largest_finite<rounding_mode::nearest_even>(*r, t)) : r;
    }
    const std::optional<double> wide = decimal_to_binary64(chars, how);
    if (!wide || !std::isfinite(*wide)) return wide;
    decimal_number number;
    const char* const end = chars.data() + chars.size();
    if (scan_decimal(chars.data(), end, number) != end) return wide;
    const double d = *wide;
    if (d == 0) {
        // Zero, or below half of binary64's smallest subnormal: then below
        // every format's smallest spacing, cut to 0 with digits dropped.
        if (!number.truncated && number.w == 0) return d;
        exact_cut c;
        c.negative = std::signbit(d);
        c.unit = t.subnormal_exponent();
        const decimal_fraction fraction{&number, c.unit};
        c.first = fraction.word(1);
        return with_mode(mode, [&](auto m) { return rounded_or_refused<decltype(m)::value>(c, fraction, t, draws); });
    }
    return with_mode(mode, [&](auto m) { return decimal_rounded<decltype(m)::value>(number, d, t, draws); });
}

double rounded_in_format(double v, const values_format& format, std::uint64_t index) {
    if (format.binary64 && format.rounding == rounding_mode::nearest_even) return v;
    random_draws draws = format.draws.shared_data().stream("values").at(index);
    return with_mode(format.rounding, [&](auto mode) {
        constexpr rounding_mode m = decltype(mode)::value;
        if constexpr (m == rounding_mode::nearest_even) {
            return round_to_narrow_format<m>(v, facts_of(format));
        } else {
            bool overflowed = false;
            const double r = rounded_value<m>(v, facts_of(format), draws, &overflowed);
            return overflowed ? std::copysign(std::numeric_limits<double>::infinity(), r) : r;
        }
    });
}

std::optional<double> finite_in_format(std::string_view chars, const values_format& format, std::uint64_t index) {
    random_draws draws = format.draws.shared_data().stream("values").at(index);
    const std::optional<double> v =
        format.binary64 && format.rounding == rounding_mode::nearest_even
            ? decimal_to_binary64(chars, format.how)
            : decimal_in_mode(chars, facts_of(format), format.rounding, draws, format.how);
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

std::string refusal_in_format(std::string_view chars, const values_format& format) {
    const std::optional<double> wide = decimal_to_binary64(chars, format.how);
    if (!wide) return "is not a number";
    return std::string(std::isfinite(*wide) ? "is beyond the range of " : "is no finite number of ") + format.name;
}
