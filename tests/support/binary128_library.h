// The library functions the tests need for binary128 values, from the
// library that has them on this platform: libquadmath where binary128 is
// __float128, the C library's long double functions where it is long double.
// Reading decimal text is correctly rounded in both (ties to even).
#pragma once

#include "base/arithmetic.h"

#if LDBL_MANT_DIG == 113
#include <cmath>
#include <cstdlib>

inline binary128 library_binary128(const char* text) { return std::strtold(text, nullptr); }
inline bool library_signbit(binary128 x) { return std::signbit(x); }
inline bool library_isinf(binary128 x) { return std::isinf(x); }
inline binary128 library_frexp(binary128 x, int* e) { return std::frexp(x, e); }
inline binary128 library_ldexp(binary128 x, int e) { return std::ldexp(x, e); }
#else
#include <quadmath.h>

inline binary128 library_binary128(const char* text) { return strtoflt128(text, nullptr); }
inline bool library_signbit(binary128 x) { return signbitq(x) != 0; }
inline bool library_isinf(binary128 x) { return isinfq(x) != 0; }
inline binary128 library_frexp(binary128 x, int* e) { return frexpq(x, e); }
inline binary128 library_ldexp(binary128 x, int e) { return ldexpq(x, e); }
#endif
