// The numbers of the comparison as text, for the table and the CSV alike.
// Infinities and NaNs read "inf", "-inf" and "nan" (whatever a NaN's sign).
#pragma once

#include <string>

#include "base/arithmetic.h"
#include "compare/formats/number_format.h"
#include "engine/exact_fixed_sum.h"

// Enough significant digits to give the binary32 value back: %.9g.
std::string binary32_text(binary32 v);

// For the table: a value of `format` with enough significant digits to give
// it back when read into the format: %.5g for binary16, %.4g for bfloat16,
// %.17g for binary64, binary32_text for binary32.
std::string format_text(double v, number_format format);

// The shortest text that reads back (strtod, to nearest) to the binary64
// value `v` itself: its fewest significant digits that do, laid out as %.17g
// lays out a number, without its trailing zeros ("7.0859375",
// "0.10000000149011612", "-28587292575009.02", "100", "1e-05",
// "9.999995274596681e+20"); "0" and "-0" for the zeros. A value of any of the companion's formats is a
// binary64 value, so its text read as binary64 is that value exactly.
std::string shortest_text(double v);

// A fraction as a percentage, from the shortest text of `fraction`
// (shortest_text) with its point moved two places: "99" for 0.99, "99.9"
// for 0.999, "0.001" for 1e-05.
std::string percent_text(double fraction);

// `digits` significant digits of a binary128 value, rounded once (%.*g):
// sumerr's exact sum where the terms are not all finite (17 digits), a
// series' partial sum.
std::string exact_text(binary128 v, int digits = 17);

// The digits a series' own partial sum is shown with: it is good to about 31
// (compare/figures/series_value.h).
inline constexpr int series_value_digits = 25;

// An error in ulps to one decimal (%.1f), in exponent form from 10^9 on
// (%.1e); `plus` writes the sign of a positive error too. An error of
// exactly 0 is "0.0"; a small one keeps its sign ("+0.0", "-0.0").
std::string ulps_text(double ulps, bool plus);

// A real number to `digits` significant digits (%.*g), or in exponent form
// with `digits` after the point when `exponent_form` (%.*e).
std::string real_text(double v, int digits, bool exponent_form = false, bool plus = false);

// The exact sum with every digit of its decimal expansion, which ends: a
// count M of 2^-1074 is M * 5^1074 / 10^1074. Plain positional notation
// ("-0.000123", "1000000015047466219876688855040"), no trailing zeros after
// the point and no point after a whole number.
std::string exact_digits(const binary64_fixed_sum& sum);

// The exact sum to `digits` significant digits, correctly rounded (to
// nearest, ties to even), laid out as %.*g lays out a number.
std::string exact_text(const binary64_fixed_sum& sum, int digits);
