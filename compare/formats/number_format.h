// The binary formats the companion can sum in, and every fact of each: its
// precision and exponent range (IEEE 754's parameters; bfloat16 is
// binary32's range with 8 bits of precision, tf32 the same range with 11),
// the layout of its encoding, whether it has infinities, its largest finite
// number and where it overflows, its print digits and its wider format. The
// one place for them: the rounding, the ulps, the bounds, the labels and the
// limits of the series all take them from here (with the rounding mode:
// arithmetic_policy.h). The facts of a custom:P,EMIN,EMAX format are chosen
// at run time (custom_format.h) and read from there.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "base/arithmetic.h"
#include "base/binary_parts.h"

// binary16, bfloat16, binary32, binary64, the 8-bit e4m3 and e5m2, tf32, and
// a format whose facts the command line gives (custom:P,EMIN,EMAX).
enum class number_format { fp16, bf16, fp32, fp64, e4m3, e5m2, tf32, custom };

// A binary format: numbers (-1)^s m 2^(e - p + 1) with an integer m below 2^p
// and e_min <= e <= e_max (m below 2^(p-1) only at e = e_min: the
// subnormals), encoded as a sign bit, an exponent field and the p - 1
// fraction bits below the leading one, which the exponent field implies.
//
// IEEE 754's formats (infinities true) keep the exponent field of all ones
// for the infinities and NaNs. A format without infinities (e4m3) has
// numbers there too, all but one: the field of all ones with every fraction
// bit set is its NaN (S.1111.111), so its largest finite number is
// (2^p - 2) 2^(e_max - p + 1) (448), one spacing short of IEEE's
// (2^p - 1) 2^(e_max - p + 1).
struct format_facts {
    const char* name;  // as --format takes it and the outputs say it
    int precision;     // p: significant bits, the leading one included
    int min_exponent;  // e_min: the smallest normal number is 2^e_min
    int max_exponent;  // e_max: the largest finite numbers are below 2^(e_max + 1)
    int storage_bits;  // the width of an encoding
    bool infinities = true;  // false: no infinities, one NaN at the top of the exponent field of all ones

    constexpr int fraction_bits() const { return precision - 1; }
    constexpr int exponent_bits() const { return storage_bits - 1 - fraction_bits(); }
    // e_min = 1 - bias: the exponent field 1 holds the smallest normal numbers.
    constexpr int bias() const { return 1 - min_exponent; }
    // The spacing of the subnormal numbers: 2^(e_min - p + 1).
    constexpr int subnormal_exponent() const { return min_exponent - precision + 1; }
    // The largest finite number is largest_significand() 2^(e_max - p + 1).
    constexpr std::int64_t largest_significand() const {
        return (std::int64_t{1} << precision) - (infinities ? 1 : 2);
    }
    double largest_finite() const {
        return std::ldexp(static_cast<double>(largest_significand()), max_exponent - precision + 1);
    }
    // A result whose magnitude, rounded as if the exponent had no bound, is
    // 2^(e_max + 1) or more overflows (IEEE 754); in a format without
    // infinities, any that rounds above the largest finite number does. What
    // it becomes is the rounding mode's (rounding_mode.h, narrow_rounding.h).
    constexpr int overflow_exponent() const { return max_exponent + 1; }
};

inline constexpr format_facts binary16_facts{"binary16", 11, -14, 15, 16};
inline constexpr format_facts bfloat16_facts{"bfloat16", 8, -126, 127, 16};
inline constexpr format_facts binary32_facts{"binary32", 24, -126, 127, 32};
inline constexpr format_facts binary64_facts{"binary64", 53, -1022, 1023, 64};
inline constexpr format_facts binary128_facts{"binary128", 113, -16382, 16383, 128};
// The 8-bit formats: e4m3 (bias 7, no infinities, largest finite 448, NaN
// S.1111.111) and e5m2 (binary16's exponent range, IEEE 754's conventions);
// tf32: binary32's exponent field and 10 fraction bits, 19 bits of an
// encoding (held in 32).
inline constexpr format_facts e4m3_facts{"e4m3", 4, -6, 8, 8, false};
inline constexpr format_facts e5m2_facts{"e5m2", 3, -14, 15, 8};
inline constexpr format_facts tf32_facts{"tf32", 11, -126, 127, 19};

// The significant digits that give every value of p bits back (%.*g, read
// to nearest into the format): the least n with 10^(n-1) > 2^p (Matula,
// "In-and-out conversions", CACM 11(1), 1968). 5 for binary16, 4 for
// bfloat16, 9 for binary32, 17 for binary64, 3 for e4m3, 2 for e5m2.
constexpr int print_digits_for(int precision) {
    const unsigned __int128 two_to_p = static_cast<unsigned __int128>(1) << precision;
    int n = 1;
    for (unsigned __int128 ten = 1; ten <= two_to_p; ten *= 10) ++n;
    return n;
}

// Every number of `narrow` is a number of `wide`: as many bits or more, and
// a subnormal spacing and a largest number that reach as far.
constexpr bool holds_every_value(const format_facts& wide, const format_facts& narrow) {
    return wide.precision >= narrow.precision && wide.subnormal_exponent() <= narrow.subnormal_exponent() &&
           wide.max_exponent >= narrow.max_exponent && (wide.infinities || !narrow.infinities);
}

// The wider format of a format of p bits, in which the "wider" method sums:
// the narrowest of binary32, binary64 and binary128 that holds every number
// of it with at least 2p + 2 bits, so that its own roundings (u' <= u^2 / 4)
// stay far below the format's: binary32 for the 16-bit and 8-bit formats
// and tf32, binary64 for binary32, binary128 for binary64; for a custom
// format binary32 up to p = 11 within binary32's range, else binary64.
constexpr format_facts wider_of(const format_facts& f) {
    for (const format_facts& w : {binary32_facts, binary64_facts}) {
        if (w.precision >= 2 * f.precision + 2 && holds_every_value(w, f)) return w;
    }
    return binary128_facts;
}

struct format_traits : format_facts {
    int print_digits;    // significant digits that give every value back (%.*g)
    format_facts wider;  // the next wider format, in which the "wider" method sums
};

constexpr format_traits traits_from(const format_facts& f) { return {f, print_digits_for(f.precision), wider_of(f)}; }

// The facts of the custom format the command line chose (custom_format.h):
// set once before any row is made, read-only after.
const format_traits& custom_format_traits();

inline constexpr format_traits traits_of(number_format f) {
    switch (f) {
        case number_format::fp16: return traits_from(binary16_facts);
        case number_format::bf16: return traits_from(bfloat16_facts);
        case number_format::fp32: break;
        case number_format::fp64: return traits_from(binary64_facts);
        case number_format::e4m3: return traits_from(e4m3_facts);
        case number_format::e5m2: return traits_from(e5m2_facts);
        case number_format::tf32: return traits_from(tf32_facts);
        case number_format::custom: return custom_format_traits();
    }
    return traits_from(binary32_facts);
}

// Every format whose facts are fixed, in the order of the enumeration (the
// fuzz target names them by their place); custom's come at run time.
inline constexpr number_format every_number_format[] = {number_format::fp16, number_format::bf16, number_format::fp32,
                                                        number_format::fp64, number_format::e4m3, number_format::e5m2,
                                                        number_format::tf32};

// The format of fixed facts --format names, or false (custom:P,EMIN,EMAX is
// custom_format.h's).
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

// The layout is IEEE 754's: the exponent field holds e + bias, its zeros
// are the subnormals; its ones the infinities and NaNs, so e_max = bias and
// e_min = 1 - bias; or, without infinities, numbers but the one NaN, so
// e_max = bias + 1.
constexpr bool ieee_layout(const format_facts& f) {
    const int top_field = (1 << f.exponent_bits()) - 1;
    return f.exponent_bits() >= 2 && f.bias() == (1 << (f.exponent_bits() - 1)) - 1 &&
           f.max_exponent == top_field - (f.infinities ? 1 : 0) - f.bias();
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
              format_facts_checks::ieee_layout(binary128_facts) && format_facts_checks::ieee_layout(e4m3_facts) &&
              format_facts_checks::ieee_layout(e5m2_facts) && format_facts_checks::ieee_layout(tf32_facts));
static_assert(format_facts_checks::facts_of_type<binary32>(binary32_facts) &&
              format_facts_checks::facts_of_type<double>(binary64_facts) &&
              format_facts_checks::facts_of_type<binary128>(binary128_facts));
static_assert(std::numeric_limits<binary32>::digits == binary32_facts.precision &&
              std::numeric_limits<double>::digits == binary64_facts.precision &&
              std::numeric_limits<binary32>::min_exponent - 1 == binary32_facts.min_exponent &&
              std::numeric_limits<double>::max_exponent - 1 == binary64_facts.max_exponent);
// The digits and the wider formats the companion has always had, from the
// rules above.
static_assert(traits_of(number_format::fp16).print_digits == 5 && traits_of(number_format::bf16).print_digits == 4 &&
              traits_of(number_format::fp32).print_digits == 9 && traits_of(number_format::fp64).print_digits == 17);
static_assert(traits_of(number_format::fp16).wider.precision == 24 &&
              traits_of(number_format::bf16).wider.precision == 24 &&
              traits_of(number_format::fp32).wider.precision == 53 &&
              traits_of(number_format::fp64).wider.precision == 113 &&
              traits_of(number_format::e4m3).wider.precision == 24 &&
              traits_of(number_format::e5m2).wider.precision == 24 &&
              traits_of(number_format::tf32).wider.precision == 24);
// e4m3's largest finite number is 448 = 14 * 2^5, e5m2's 57344 = 7 * 2^13.
static_assert(e4m3_facts.largest_significand() == 14 && e4m3_facts.max_exponent - e4m3_facts.precision + 1 == 5 &&
              e5m2_facts.largest_significand() == 7 && e5m2_facts.max_exponent - e5m2_facts.precision + 1 == 13);
