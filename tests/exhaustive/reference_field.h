// A second, independent rendering of the general field for binary32 values,
// for the exhaustive sweep: the rules written out step by step, every
// rounding done by std::to_chars with a precision (correctly rounded, ties to
// even) on the value widened to binary64, which is exact. It shares no code
// with the program's own digit generation.
#pragma once

#include <cstddef>

// A general field w/d. `exact` renders the value as the exact (binary128)
// column does, deciding its form on 35 decimals instead of 9.
struct field_shape {
    int w;
    int d;
    bool exact;
};

// The fields of one value. The roundings are kept while the object lives,
// since the fields ask for the same ones again; nothing is allocated.
class reference_value {
public:
    explicit reference_value(float x);

    // Writes the field in shape `s` to `out` (no terminating NUL) and returns
    // its length, s.w characters. `out` has room for buffer_size characters;
    // fields wider than that are not supported.
    static constexpr std::size_t buffer_size = 64;
    std::size_t field(field_shape s, char* out);

private:
    // |x| rounded to `count` significant digits
    struct rounding {
        int count = 0;
        int exponent = 0;  // the decimal exponent u of the rounded value
        char digits[40];   // `count` digits, no NUL
    };
    const rounding& significant(int count);

    std::size_t finite_field(field_shape s, char* out);
    std::size_t fixed_form(field_shape s, int u, char* out) const;
    std::size_t exponent_form(field_shape s, char* out);

    enum class kind { zero, finite, infinite, nan };
    kind kind_;
    bool negative_;
    double magnitude_;  // |x|, exactly
    int exponent_ = 0;  // u of |x| itself, for a finite nonzero x
    rounding kept_[8];
    int kept_count_ = 0;
    rounding spare_;
};
