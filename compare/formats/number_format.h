// The binary formats the companion can sum in, and every fact of each: its
// precision and exponent range (IEEE 754's parameters; bfloat16 is
// binary32's range with 8 bits of precision), the layout of its encoding,
// where it overflows, and its wider format. The one place for them: the
// rounding, the ulps, the bounds, the labels and the limits of the series
// all take them from here (with the rounding mode: arithmetic_policy.h).
#pragma once

#include <limits>
#include <string_view>

#include "base/arithmetic.h"
#include "base/binary_parts.h"

enum class number_format { fp16, bf16, fp32, fp64 };  // binary16, bfloat16, binary32, binary64

// A binary format: numbers (-1)^s m 2^(e - p + 1) with an integer m below 2^p
// and e_min <= e <= e_max (m below 2^(p-1) only at e = e_min: the
// subnormals), encoded as a sign bit, an exponent field and the p - 1
// fraction bits below the leading one, which the exponent field implies.
struct format_facts {
    const char* name;  // as --format takes it and the outputs say it
    int precision;     // p: significant bits, the leading one included
    int min_exponent;  // e_min: the smallest normal number is 2^e_min
    int max_exponent;  // e_max: the largest finite numbers are below 2^(e_max + 1)
    int storage_bits;  // the width of an encoding

    constexpr int fraction_bits() const { return precision - 1; }
    constexpr int exponent_bits() const { return storage_bits - 1 - fraction_bits(); }
    constexpr int bias() const { return max_exponent; }
    // The spacing of the subnormal numbers: 2^(e_min - p + 1).
    constexpr int subnormal_exponent() const { return min_exponent - precision + 1; }
    // A result whose magnitude, rounded as if the exponent had no bound, is
    // 2^(e_max + 1) or more overflows (IEEE 754): what it becomes is the
    // rounding mode's (rounding_mode.h).
    constexpr int overflow_exponent() const { return max_exponent + 1; }
};

inline constexpr format_facts binary16_facts{"binary16", 11, -14, 15, 16};
inline constexpr format_facts bfloat16_facts{"bfloat16", 8, -126, 127, 16};
inline constexpr format_facts binary32_facts{"binary32", 24, -126, 127, 32};
inline constexpr format_facts binary64_facts{"binary64", 53, -1022, 1023, 64};
inline constexpr format_facts binary128_facts{"binary128", 113, -16382, 16383, 128};

struct format_traits : format_facts {
    int print_digits;    // significant digits that give every value back (%.*g)
    format_facts wider;  // the next wider format, in which the "wider" method sums
};

inline constexpr format_traits traits_of(number_format f) {
    switch (f) {
        case number_format::fp16: return {binary16_facts, 5, binary32_facts};
        case number_format::bf16: return {bfloat16_facts, 4, binary32_facts};
        case number_format::fp32: break;
        case number_format::fp64: return {binary64_facts, 17, binary128_facts};
    }
    return {binary32_facts, 9, binary64_facts};
}

inline constexpr number_format every_number_format[] = {number_format::fp16, number_format::bf16,
                                                        number_format::fp32, number_format::fp64};

// The format --format names, or false.
inline bool format_named(std::string_view name, number_format& out) {
    for (const number_format f : every_number_format) {
        if (name == traits_of(f).name) {
            out = f;
            return true;
        }
    }
    return false;
}

namespace format_facts_checks {

// The layout is IEEE 754's: the exponent field holds e + bias, its ones are
// the infinities and NaNs, its zeros the subnormals, so e_max = bias and
// e_min = 1 - bias.
constexpr bool ieee_layout(const format_facts& f) {
    return f.exponent_bits() >= 2 && f.bias() == (1 << (f.exponent_bits() - 1)) - 1 && f.min_exponent == 1 - f.bias();
}

// The facts of a format the hardware (or its library) has are those of its
// type: what base/binary_parts.h decodes and the arithmetic gives.
template <class T>
constexpr bool facts_of_type(const format_facts& f) {
    return binary_layout<T>::fraction_bits == f.fraction_bits() && binary_layout<T>::bias == f.bias() &&
           8 * static_cast<int>(sizeof(T)) == f.storage_bits;
}

}  // namespace format_facts_checks

static_assert(format_facts_checks::ieee_layout(binary16_facts) && format_facts_checks::ieee_layout(bfloat16_facts) &&
              format_facts_checks::ieee_layout(binary32_facts) && format_facts_checks::ieee_layout(binary64_facts) &&
              format_facts_checks::ieee_layout(binary128_facts));
static_assert(format_facts_checks::facts_of_type<binary32>(binary32_facts) &&
              format_facts_checks::facts_of_type<double>(binary64_facts) &&
              format_facts_checks::facts_of_type<binary128>(binary128_facts));
static_assert(std::numeric_limits<binary32>::digits == binary32_facts.precision &&
              std::numeric_limits<double>::digits == binary64_facts.precision &&
              std::numeric_limits<binary32>::min_exponent - 1 == binary32_facts.min_exponent &&
              std::numeric_limits<double>::max_exponent - 1 == binary64_facts.max_exponent);
