// The one function of binary128 arithmetic beyond + - * / the program needs:
// the natural logarithm, from libquadmath where binary128 is __float128, from
// the C library where it is long double.
#pragma once

#include "base/arithmetic.h"

binary128 natural_log(binary128 x);
