#include "recio/convert/fields.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "base/binary_parts.h"
#include "recio/convert/decimal_digits.h"

namespace {

// Decimals of the decision rounding: enough to tell every binary32 value apart
// (9) and every binary128 value apart (35).
constexpr int binary32_decision_decimals = 9;
constexpr int binary128_decision_decimals = 35;

// A fixed-form text is followed by four blanks in its field.
constexpr int fixed_trailing_blanks = 4;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }
std::string asterisks(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

// `text` right-justified in w positions; w asterisks when it needs more.
std::string right_justified(std::string_view text, int w) {
    if (static_cast<int>(text.size()) > w) return asterisks(w);
    return blanks(w - static_cast<int>(text.size())) + std::string(text);
}

// The fixed form from its digits: the text right-justified in positions 1 to
// w - 4, then four blanks. No integer digits stand for an integer part of 0,
// which shows as "0" only when the field has room for it after the sign.
std::string fixed_field(bool negative, std::string_view integer_digits, std::string_view fraction_digits, int w) {
    const int room = w - fixed_trailing_blanks;
    std::string text = negative ? "-" : "";
    if (integer_digits.empty()) {
        // -0.5 in 15/8 -> "-0.50000000    " (11 of 11 positions); with one
        // position less the text would be "-.50000000"
        const int without_zero = static_cast<int>(text.size() + 1 + fraction_digits.size());
        if (without_zero < room) text += '0';
    } else {
        text += integer_digits;
    }
    text += '.';
    text += fraction_digits;
    if (room < 0 || static_cast<int>(text.size()) > room) return asterisks(w);
    return right_justified(text, room) + blanks(fixed_trailing_blanks);
}

// |v| in fixed form with d - u digits after the point (d significant digits
// when v lies in [10^(u-1), 10^u)).
std::string fixed_form(bool negative, const binary_magnitude& v, int u, int w, int d) {
    const int decimals = d - u;
    // the point and the decimals alone would not fit: no need for the digits
    if (decimals + 1 > w - fixed_trailing_blanks) return asterisks(w);
    const std::string digits = round_at_decimal_position(v, -decimals);
    const std::size_t fraction_start = digits.size() > static_cast<std::size_t>(decimals)
                                           ? digits.size() - static_cast<std::size_t>(decimals)
                                           : 0;
    // 123456.703125, u = 6, d = 7 -> "123456" "7"; 0.1, u = 0 -> "" "1000000"
    const std::string integer_digits = digits.substr(0, fraction_start);
    std::string fraction_digits = digits.substr(fraction_start);
    fraction_digits.insert(0, static_cast<std::size_t>(decimals) - fraction_digits.size(), '0');
    return fixed_field(negative, integer_digits, fraction_digits, w);
}

// "E-07", "E+38"; from three exponent digits on the sign takes the place of
// the "E": "-100", "+4931".
std::string exponent_suffix(int exponent) {
    char digits[16];  // an int has at most 10 digits
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::abs(exponent));
    std::string magnitude(digits, end);
    const char sign = exponent < 0 ? '-' : '+';
    if (magnitude.size() < 2) magnitude.insert(0, 1, '0');
    if (magnitude.size() == 2) return std::string("E") + sign + magnitude;
    return sign + magnitude;
}

// |v| rounded to d + 1 significant digits: one digit, the point, d digits and
// the exponent of the rounded value, right-justified in w positions.
std::string exponent_form(bool negative, const binary_magnitude& v, int u, int w, int d) {
    // d digits, "x.", "E+nn": at least d + 6 positions
    if (d + 6 > w) return asterisks(w);
    const significant_digits rounded = round_to_significant(v, u, d + 1);
    std::string text = negative ? "-" : "";
    text += rounded.digits[0];
    text += '.';
    text.append(rounded.digits, 1);
    text += exponent_suffix(rounded.exponent - 1);
    return right_justified(text, w);
}

struct form_choice {
    bool fixed;
    int exponent;  // the u the fixed form uses
};

// The decision rounding: v rounded to f decimals after the point, but to no
// more than w significant digits, decides between the forms and fixes u.
form_choice choose_form(const binary_magnitude& v, int u, int f, int w, int d) {
    // The decision rounding can only raise u, by one, to a power of ten
    // (digits 10...0, never d nines): outside -2 < u <= d the exponent form
    // is certain before it. 1.0E-10 -> 1.0000000E-10; 3.4E+38 -> 3.4028235E+38
    if (u < -1 || u > d) return {false, u};
    const int p = std::min(f + u, w);
    // not one decision digit before the f-th decimal (only for f < 2)
    if (p < 1) return {false, u};
    const significant_digits decision = round_to_significant(v, u, p);
    u = decision.exponent;  // up by one when the rounding carried
    // 12345678.0 in 15/7 -> 1.2345678E+07; 0.0012 -> 1.2000000E-03
    if (u < -1 || u > d) return {false, u};

    // when there are only d decision digits, the missing digit d + 1 counts
    // as below 5; with fewer than d, the first d cannot all be 9
    const bool first_d_nines =
        p >= d && decision.digits.find_first_not_of('9') >= static_cast<std::size_t>(d);
    const char digit_after = p > d ? decision.digits[static_cast<std::size_t>(d)] : '0';
    if (first_d_nines && digit_after >= '5') {
        // rounding to d digits carries to the next power of ten:
        // 9999999.5 in 15/7 -> 1.0000000E+07 (u = d);
        // 0.999999996 in 15/8 -> 1.0000000; 0.0999999995 in 17/8 -> 0.10000000
        if (u == d) return {false, u};
        return {true, u + 1};
    }
    // 0.0999999866 in 15/7 -> 9.9999987E-02
    if (u == -1) return {false, u};
    // 2.9289684 in 15/7 -> 2.928968; 0.1 -> 0.1000000; 9999999.0 -> 9999999.
    return {true, u};
}

std::string infinity_field(bool negative, int w, int d) {
    const std::string sign = negative ? "-" : "";
    if (d <= 7) {
        // left-aligned after one blank: +Inf in 15/7 -> " Infinity      "
        // (a field too narrow for it takes "Inf", as the wider fields do)
        std::string text = " " + sign + "Infinity";
        if (static_cast<int>(text.size()) > w) text = " " + sign + "Inf";
        if (static_cast<int>(text.size()) > w) return asterisks(w);
        return text + blanks(w - static_cast<int>(text.size()));
    }
    // ending in position w: -Inf in 17/8 -> "        -Infinity"; "Inf" when
    // w - 4 leaves fewer than 8 positions (9 with the sign)
    const bool room_for_word = w - 4 >= 8 + static_cast<int>(sign.size());
    return right_justified(sign + (room_for_word ? "Infinity" : "Inf"), w);
}

template <class T>
std::string general_field(T value, int decision_decimals, int w, int d) {
    if (w <= 0) return std::string();
    if (d < 1) return asterisks(w);
    const auto x = decompose(value);
    switch (x.kind) {
    case value_class::nan:
        // no sign: "            NaN" in 15/7
        return right_justified("NaN", w);
    case value_class::infinite:
        return infinity_field(x.negative, w, d);
    case value_class::zero:
        // either sign, d - 1 decimals: "   0.000000    " in 15/7
        if (d > w) return asterisks(w);
        return fixed_field(false, "", std::string(static_cast<std::size_t>(d - 1), '0'), w);
    case value_class::finite:
        break;
    }
    const binary_magnitude v{x.significand, x.exponent};
    const int u = decimal_exponent(v);
    const form_choice form = choose_form(v, u, decision_decimals, w, d);
    if (form.fixed) return fixed_form(x.negative, v, form.exponent, w, d);
    return exponent_form(x.negative, v, u, w, d);
}

}  // namespace

std::string format_text(std::string_view item) { return std::string(item); }

std::string format_integer(std::int32_t v, int w) {
    if (w <= 0) return std::string();
    char digits[16];  // "-2147483648": 11 characters
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    // 9999999 in 8 -> " 9999999"; 12345 in 4 -> "****"
    return right_justified(std::string_view(digits, static_cast<std::size_t>(end - digits)), w);
}

std::string format_general(binary32 x, int w, int d) {
    return general_field(x, binary32_decision_decimals, w, d);
}

std::string format_general(binary128 x, int w, int d) {
    return general_field(x, binary128_decision_decimals, w, d);
}
