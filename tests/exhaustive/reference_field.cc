#include "exhaustive/reference_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Builds a field from left to right in a caller's buffer.
class field_writer {
public:
    explicit field_writer(char* out) : out_(out) {}
    void blanks(int n) {
        for (int i = 0; i < n; ++i) out_[size_++] = ' ';
    }
    void text(std::string_view s) {
        for (const char c : s) out_[size_++] = c;
    }
    std::size_t size() const { return size_; }

private:
    char* out_;
    std::size_t size_ = 0;
};

std::size_t asterisks(int w, char* out) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return static_cast<std::size_t>(w);
}

// `text` right-justified in w positions, or w asterisks when it needs more.
std::size_t right_justified(std::string_view text, int w, char* out) {
    if (static_cast<int>(text.size()) > w) return asterisks(w, out);
    field_writer field(out);
    field.blanks(w - static_cast<int>(text.size()));
    field.text(text);
    return field.size();
}

// The fixed form from its parts: the sign, the integer digits ("" for an
// integer part of 0, which then shows as a "0" if there is room for it after
// the sign), the point and the fraction digits, right-justified in the first
// w - 4 positions, then four blanks; w asterisks when the text does not fit.
std::size_t fixed_text(bool negative, std::string_view integer_digits, std::string_view fraction_digits, int w,
                       char* out) {
    const int room = w - 4;
    char text[reference_value::buffer_size];
    field_writer t(text);
    if (negative) t.text("-");
    if (integer_digits.empty()) {
        const std::size_t with_zero = t.size() + 2 + fraction_digits.size();
        if (static_cast<int>(with_zero) <= room) t.text("0");
    }
    t.text(integer_digits);
    t.text(".");
    t.text(fraction_digits);
    if (static_cast<int>(t.size()) > room) return asterisks(w, out);
    field_writer field(out);
    field.blanks(room - static_cast<int>(t.size()));
    field.text(std::string_view(text, t.size()));
    field.blanks(4);
    return field.size();
}

// The decimal exponent written after "e" by to_chars ("e-07", "e+38").
int exponent_after_e(const char* e) { return std::atoi(e + 1); }

}  // namespace

reference_value::reference_value(float x) {
    negative_ = std::signbit(x);
    magnitude_ = std::fabs(static_cast<double>(x));
    if (std::isnan(x)) {
        kind_ = kind::nan;
    } else if (std::isinf(x)) {
        kind_ = kind::infinite;
    } else if (x == 0.0f) {
        kind_ = kind::zero;
    } else {
        kind_ = kind::finite;
        // Rounding to 9 digits keeps the decimal exponent of |x| unless it
        // carries into the next power of ten, which leaves the digits
        // 100000000. Only then are all digits needed: a binary32 value has at
        // most 112 significant digits, so 120 are exact.
        const rounding& nine = significant(9);
        exponent_ = nine.exponent;
        if (std::string_view(nine.digits, 9) == "100000000") {
            char all[160];
            const std::to_chars_result r =
                std::to_chars(all, all + sizeof all, magnitude_, std::chars_format::scientific, 119);
            *r.ptr = '\0';
            exponent_ = exponent_after_e(std::strchr(all, 'e')) + 1;
        }
    }
}

const reference_value::rounding& reference_value::significant(int count) {
    for (int i = 0; i < kept_count_; ++i) {
        if (kept_[i].count == count) return kept_[i];
    }
    rounding& r = kept_count_ < static_cast<int>(std::size(kept_)) ? kept_[kept_count_++] : spare_;
    // "d.ddd...e+XX"; a single digit has no point: "de+XX"
    char text[96];
    const std::to_chars_result printed =
        std::to_chars(text, text + sizeof text, magnitude_, std::chars_format::scientific, count - 1);
    const char* c = text;
    for (int n = 0; *c != 'e'; ++c) {
        if (*c != '.') r.digits[n++] = *c;
    }
    const bool negative_exponent = c[1] == '-';
    int exponent = 0;
    for (c += 2; c != printed.ptr; ++c) exponent = exponent * 10 + (*c - '0');
    r.count = count;
    r.exponent = (negative_exponent ? -exponent : exponent) + 1;
    return r;
}

std::size_t reference_value::field(field_shape s, char* out) {
    const int w = s.w;
    switch (kind_) {
    case kind::nan:
        return right_justified("NaN", w, out);
    case kind::infinite: {
        const std::string_view sign = negative_ ? "-" : "";
        if (s.d <= 7) {
            field_writer field(out);
            field.blanks(1);
            field.text(sign);
            field.text("Infinity");
            field.blanks(w - static_cast<int>(field.size()));
            return field.size();
        }
        const bool word_fits = w - 4 >= (negative_ ? 9 : 8);
        char text[16];
        field_writer t(text);
        t.text(sign);
        t.text(word_fits ? "Infinity" : "Inf");
        return right_justified(std::string_view(text, t.size()), w, out);
    }
    case kind::zero: {
        // the fixed form of 0 with d - 1 decimals, no sign
        constexpr std::string_view zeros = "0000000000000000000000000000000000000000";
        return fixed_text(false, "", zeros.substr(0, static_cast<std::size_t>(s.d - 1)), w, out);
    }
    case kind::finite:
        break;
    }
    return finite_field(s, out);
}

// The decision rounding, literally: |x| rounded to P = min(f + u, w)
// significant digits decides between the fixed and the exponent form.
std::size_t reference_value::finite_field(field_shape s, char* out) {
    const int d = s.d;
    const int f = s.exact ? 35 : 9;
    const int p = std::min(f + exponent_, s.w);
    if (p < 1) return exponent_form(s, out);
    const rounding& decision = significant(p);
    const int u = decision.exponent;
    if (u < -1 || u > d) return exponent_form(s, out);
    bool first_d_nines = p >= d;
    for (int i = 0; first_d_nines && i < d; ++i) first_d_nines = decision.digits[i] == '9';
    const char digit_after = p > d ? decision.digits[d] : '0';
    if (first_d_nines && digit_after >= '5') {
        if (u == d) return exponent_form(s, out);
        return fixed_form(s, u + 1, out);
    }
    if (u == -1) return exponent_form(s, out);
    return fixed_form(s, u, out);
}

// |x| rounded to d - u digits after the point.
std::size_t reference_value::fixed_form(field_shape s, int u, char* out) const {
    char text[96];
    const std::to_chars_result printed =
        std::to_chars(text, text + sizeof text, magnitude_, std::chars_format::fixed, s.d - u);
    const std::string_view number(text, static_cast<std::size_t>(printed.ptr - text));
    const std::size_t point = number.find('.');
    std::string_view integer_digits = number.substr(0, point);
    const std::string_view fraction_digits =
        point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    if (integer_digits == "0") integer_digits = {};
    return fixed_text(negative_, integer_digits, fraction_digits, s.w, out);
}

// |x| rounded to d + 1 significant digits: "D.DDDDDDD", then "E", the sign
// and two digits of the exponent, or the sign and all its digits from 100 on.
std::size_t reference_value::exponent_form(field_shape s, char* out) {
    const rounding& r = significant(s.d + 1);
    const int e = r.exponent - 1;
    char text[reference_value::buffer_size];
    field_writer t(text);
    if (negative_) t.text("-");
    t.text(std::string_view(r.digits, 1));
    t.text(".");
    t.text(std::string_view(r.digits + 1, static_cast<std::size_t>(s.d)));
    const int magnitude = std::abs(e);
    if (magnitude < 100) t.text("E");
    t.text(e < 0 ? "-" : "+");
    char digits[16];
    const std::to_chars_result printed = std::to_chars(digits, digits + sizeof digits, magnitude);
    if (magnitude < 10) t.text("0");
    t.text(std::string_view(digits, static_cast<std::size_t>(printed.ptr - digits)));
    return right_justified(std::string_view(text, t.size()), s.w, out);
}
