// Rounding to the companion's narrower formats, to nearest, ties to even,
// with IEEE 754's subnormals and overflow to infinity. binary16 and bfloat16
// values are held in binary32 (each is a binary32 number), binary64's in
// binary64.
#pragma once

#include "base/arithmetic.h"
#include "compare/methods/number_format.h"

// A binary32 value rounded to binary16 (11 bits, e_min -14, largest finite
// 65504) or to bfloat16 (8 bits, binary32's exponent range), by the bits of
// its encoding. A NaN stays a NaN (quiet), an infinity its infinity.
binary32 round_to_binary16(binary32 x);
binary32 round_to_bfloat16(binary32 x);

// A binary64 value rounded once to the format: for the 16-bit formats and
// binary32 a number held in binary32 (widened back to binary64 here), for
// binary64 the value itself. The integers of the series terms take this
// path (i is exact in binary64), and so do values read as binary64.
double round_double_to_format(double x, number_format f);
