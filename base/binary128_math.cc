#include "base/binary128_math.h"

// One branch per library: the C library's long double functions where long
// double is binary128, libquadmath's where binary128 is __float128.
#if LDBL_MANT_DIG == 113
#include <cmath>

binary128 natural_log(binary128 x) { return std::log(x); }
binary128 natural_log_1p(binary128 x) { return std::log1p(x); }
binary128 exp_minus_1(binary128 x) { return std::expm1(x); }
binary128 square_root(binary128 x) { return std::sqrt(x); }
#else
#include <quadmath.h>

binary128 natural_log(binary128 x) { return logq(x); }
binary128 natural_log_1p(binary128 x) { return log1pq(x); }
binary128 exp_minus_1(binary128 x) { return expm1q(x); }
binary128 square_root(binary128 x) { return sqrtq(x); }
#endif
