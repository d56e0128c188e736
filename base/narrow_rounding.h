// A binary64 value rounded once to a narrower binary format given by its
// precision p and exponent range, to nearest, ties to even, with the format's
// subnormals and overflow to infinity; the result is held in binary64.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// Scaled so that the format's spacing at x is 1, rounded to an integer
// (nearbyint: to nearest, ties to even, the rounding mode in force) and
// scaled back: every step but that rounding is exact in binary64, for any
// p <= 52 and a range within binary64's. Overflow: IEEE 754 gives an
// infinity exactly when the value rounded with unbounded exponent reaches
// 2^(e_max + 1).
inline double round_to_narrow_format(double x, int precision, int min_exponent, int max_exponent) {
    if (!std::isfinite(x) || x == 0) return x;
    int e = 0;
    std::frexp(x, &e);  // 2^(e-1) <= |x| < 2^e
    const int spacing = std::max(e - precision, min_exponent - precision + 1);
    const double r = std::ldexp(std::nearbyint(std::ldexp(x, -spacing)), spacing);
    if (std::fabs(r) >= std::ldexp(1.0, max_exponent + 1)) return std::copysign(std::numeric_limits<double>::infinity(), x);
    return r;
}
