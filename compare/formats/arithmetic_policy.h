// The arithmetic a comparison sums in: a format (number_format.h) and a
// rounding mode (rounding_mode.h). Every method rounds every operation to
// the format in the mode; the series' terms, the reference (the exact sum
// rounded once) and the list values read from text are rounded so; the unit
// roundoff u, the wider format's u' and every bound are the policy's. A
// compile-time value: the methods take it as a template parameter (through
// their arithmetic, compare/methods/format_arithmetic.h), never as data
// looked up in a loop; the figures of a row, made once per row, take it as
// a value.
#pragma once

#include "compare/formats/number_format.h"
#include "compare/formats/rounding_mode.h"

struct arithmetic_policy {
    number_format format = number_format::fp32;
    rounding_mode mode = rounding_mode::nearest_even;

    constexpr format_traits facts() const { return traits_of(format); }

    // u = 2^unit_roundoff_exponent(): the largest relative error of one
    // rounded operation whose result lies in the normal range, the unit of
    // every bound. To nearest it is half the spacing of the numbers at 1,
    // 2^-p; every other mode (directed, to odd, stochastic) takes one of the
    // two neighbours, which errs by less than the spacing there, at most
    // 2^(1-p) of the result: u = 2^(1-p).
    constexpr int unit_roundoff_exponent() const { return roundoff_exponent_in(facts()); }
    // u' of the wider format in the same mode (the "wider" method's bound).
    constexpr int wider_unit_roundoff_exponent() const { return roundoff_exponent_in(facts().wider); }
    // The largest error of one rounding to a result in the subnormal range
    // (or at zero), where the relative u does not hold: 2^this. To nearest,
    // half the subnormal spacing.
    constexpr int subnormal_rounding_exponent() const {
        return facts().subnormal_exponent() - (mode == rounding_mode::nearest_even ? 1 : 0);
    }
    // The error of a result rounded once from the exact value, in ulps of
    // the format at that value, at most: to nearest, half of one; in every
    // other mode less than one.
    constexpr double one_rounding_ulps() const { return mode == rounding_mode::nearest_even ? 0.5 : 1.0; }
    // Whether the operations round to nearest, which the error-free
    // transformations (TwoSum, Fast2Sum) and the analyses built on them
    // need.
    constexpr bool to_nearest() const { return mode == rounding_mode::nearest_even; }

    constexpr bool operator==(const arithmetic_policy&) const = default;

private:
    constexpr int roundoff_exponent_in(const format_facts& f) const {
        return mode == rounding_mode::nearest_even ? -f.precision : 1 - f.precision;
    }
};

// The companion's policy for a format by default: it rounds to nearest, ties
// to even, as sumerr does.
constexpr arithmetic_policy policy_of(number_format format) { return {format, rounding_mode::nearest_even}; }

inline constexpr arithmetic_policy binary16_nearest = policy_of(number_format::fp16);
inline constexpr arithmetic_policy bfloat16_nearest = policy_of(number_format::bf16);
inline constexpr arithmetic_policy binary32_nearest = policy_of(number_format::fp32);
inline constexpr arithmetic_policy binary64_nearest = policy_of(number_format::fp64);
inline constexpr arithmetic_policy e4m3_nearest = policy_of(number_format::e4m3);
inline constexpr arithmetic_policy e5m2_nearest = policy_of(number_format::e5m2);
inline constexpr arithmetic_policy tf32_nearest = policy_of(number_format::tf32);
inline constexpr arithmetic_policy custom_nearest = policy_of(number_format::custom);
