// The binary formats the companion can sum in, and what each is: its
// precision and exponent range (IEEE 754, bfloat16 being binary32's range
// with 8 bits of precision).
#pragma once

#include <string_view>

enum class number_format { fp16, bf16, fp32, fp64 };  // binary16, bfloat16, binary32, binary64

struct format_traits {
    const char* name;       // as --format takes it and the outputs say it
    int precision;          // p: significant bits, the leading one included
    int min_exponent;       // e_min: the smallest normal number is 2^e_min
    int max_exponent;       // e_max: the largest finite numbers are below 2^(e_max + 1)
    int print_digits;       // significant digits that give every value back (%.*g)
    const char* wider;      // the next wider format, in which the "wider" method sums
    int wider_precision;    // its precision
    // The spacing of the subnormal numbers: 2^(e_min - p + 1).
    constexpr int subnormal_exponent() const { return min_exponent - precision + 1; }
};

inline constexpr format_traits traits_of(number_format f) {
    switch (f) {
        case number_format::fp16: return {"binary16", 11, -14, 15, 5, "binary32", 24};
        case number_format::bf16: return {"bfloat16", 8, -126, 127, 4, "binary32", 24};
        case number_format::fp32: break;
        case number_format::fp64: return {"binary64", 53, -1022, 1023, 17, "binary128", 113};
    }
    return {"binary32", 24, -126, 127, 9, "binary64", 53};
}

// The format --format names, or false.
inline bool format_named(std::string_view name, number_format& out) {
    for (const number_format f :
         {number_format::fp16, number_format::bf16, number_format::fp32, number_format::fp64}) {
        if (name == traits_of(f).name) {
            out = f;
            return true;
        }
    }
    return false;
}
