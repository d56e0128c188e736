// The decimal or hexadecimal text of a binary128 value in a printf format,
// the one place that knows which library prints binary128: libquadmath's
// quadmath_snprintf where binary128 is __float128, the C library's snprintf
// where it is long double. Both give correctly rounded digits (exact
// conversion, ties to even), so the text is the same on every platform.
#pragma once

#include <cstddef>

#include "base/arithmetic.h"

// snprintf into `out` (at most `size` bytes) with a format of one conversion
// whose length modifier is Q, as libquadmath writes it: "%.17Qg", "%QaQ". The
// length the text needs is returned, as snprintf does; negative on an error.
int format_binary128(char* out, std::size_t size, const char* format, binary128 v);
// The same with a "*" precision: "%.*Qg".
int format_binary128(char* out, std::size_t size, const char* format, int precision, binary128 v);
