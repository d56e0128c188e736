// The functions of binary128 arithmetic beyond + - * / the program needs,
// from libquadmath where binary128 is __float128, from the C library where it
// is long double (the same code: GCC's library is the C library's binary128
// functions). None is correctly rounded, but each is within a few ulps of
// binary128 (the C library's tables of measured errors list at most 3 for
// them); a caller that must not understate a result allows for that.
#pragma once

#include "base/arithmetic.h"

// The natural logarithm of x.
binary128 natural_log(binary128 x);

// ln(1 + x), accurate also where x is small beside 1.
binary128 natural_log_1p(binary128 x);

// e^x - 1, accurate also where x is small; an infinity beyond binary128's
// range (x above about 11356).
binary128 exp_minus_1(binary128 x);

// The square root of x >= 0, correctly rounded (IEEE 754 requires it).
binary128 square_root(binary128 x);
