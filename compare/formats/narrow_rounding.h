// A binary64 value rounded once to a narrower binary format given by its
// precision p and exponent range, in a rounding mode, with the format's
// subnormals and its overflow; the result is held in binary64.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "compare/formats/number_format.h"
#include "compare/formats/rounding_mode.h"

// Scaled so that the format's spacing at x is 1, cut to the integer below
// |x|, rounded by the mode's rule from the fraction cut off, and scaled
// back: every step but the rule's is exact in binary64, for any p <= 52 and
// a range within binary64's (the scaled magnitude lies below 2^p, so its
// integer part and fraction are exact). Overflow: IEEE 754 gives it exactly
// when the value rounded with unbounded exponent reaches 2^(e_max + 1), and
// the mode says what it becomes. Every mode that draws nothing
// (exact_rounding.h rounds in every mode).
template <rounding_mode Mode>
inline double round_to_narrow_format(double x, int precision, int min_exponent, int max_exponent) {
    static_assert(!is_stochastic(Mode), "a stochastic rounding draws: exact_rounding.h");
    if (!std::isfinite(x) || x == 0) return x;
    int e = 0;
    std::frexp(x, &e);  // 2^(e-1) <= |x| < 2^e
    const int spacing = std::max(e - precision, min_exponent - precision + 1);
    const double scaled = std::ldexp(std::fabs(x), -spacing);
    const double kept = std::floor(scaled);
    const double rest = scaled - kept;
    const bool negative = std::signbit(x);
    const bool up = rounds_up(Mode, {rest >= 0.5, rest != 0 && rest != 0.5},
                              (static_cast<std::uint64_t>(kept) & 1) != 0, negative);
    const double r = std::ldexp(kept + (up ? 1.0 : 0.0), spacing);
    if (r >= std::ldexp(1.0, max_exponent + 1)) {
        // (2 - 2^(1-p)) 2^e_max, the largest finite number, where the mode
        // gives no infinity.
        const double big = overflows_to_infinity(Mode, negative)
                               ? std::numeric_limits<double>::infinity()
                               : std::ldexp(std::ldexp(1.0, precision) - 1, max_exponent - precision + 1);
        return negative ? -big : big;
    }
    return negative ? -r : r;
}

// A value rounded to a format by IEEE 754's rule (`r`, from either rounding
// here) in a format without infinities (e4m3): beyond its largest finite
// number it overflowed (IEEE's largest number of that exponent range,
// (2^p - 1) 2^(e_max - p + 1), is this format's NaN, and its infinity none
// of its numbers), and becomes what the mode makes of an overflow: where
// the mode rounds to an infinity there is none to round to, so the result
// is NaN, the format's one value that is no number (its own conversions
// give NaN on overflow too, unless told to saturate); where the mode gives
// the largest finite number, that number. A result within the range, or a
// format with infinities, stays as it is.
template <rounding_mode Mode, class V>
inline V beyond_largest_finite(V r, const format_facts& f) {
    if (f.infinities || !(std::fabs(static_cast<double>(r)) > f.largest_finite())) return r;
    const bool negative = std::signbit(r);
    if (overflows_to_infinity(Mode, negative)) return std::numeric_limits<V>::quiet_NaN();
    const auto largest = static_cast<V>(f.largest_finite());
    return negative ? -largest : largest;
}

// x rounded once to the format of the facts `f`, its overflow included.
template <rounding_mode Mode>
inline double round_to_narrow_format(double x, const format_facts& f) {
    return beyond_largest_finite<Mode>(round_to_narrow_format<Mode>(x, f.precision, f.min_exponent, f.max_exponent), f);
}
