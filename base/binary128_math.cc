/*
 * Selects the binary128 logarithm at compile time.
 */
#include "base/binary128_math.h"

#if LDBL_MANT_DIG == 113
#include <cmath>
#else
#include <quadmath.h>
#endif

binary128 natural_log(binary128 x) {
#if LDBL_MANT_DIG == 113
    // The long double overload; C's log would narrow x.
    return std::log(x);
#else
    return logq(x);
#endif
}
