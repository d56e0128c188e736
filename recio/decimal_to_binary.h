// Conversion of the characters of a real value to binary64 and binary32,
// straight from the record: no copy, no allocation.
//
// Syntax: an optional sign; a mantissa of digits with at most one point;
// optionally an exponent, either a letter E, D or Q (either case) followed by
// an optional sign and digits, or a sign followed by digits with no letter
// (1.5+3 is 1500); a letter that ends the value is exponent 0 (1.5E is 1.5).
// Instead of a number: INF, INFINITY or NAN in any case, after an optional sign.
// Anything else, or anything left over, is no value (std::nullopt).
#pragma once

#include <optional>
#include <string_view>

#include "engine/arithmetic.h"

// The value rounded once to the nearest binary64, ties to even. Beyond the
// binary64 range it is an infinity of the value's sign; INF words give an
// infinity; NAN gives the quiet NaN, sign bit set unless written with "+".
std::optional<double> decimal_to_binary64(std::string_view chars);

// The binary64 value above rounded to the nearest binary32, ties to even.
// No value (overflow) when the binary64 magnitude is at least 2^128 - 2^103;
// a magnitude of at most 2^-150 gives a zero of the value's sign.
std::optional<binary32> decimal_to_binary32(std::string_view chars);
