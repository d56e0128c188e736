// Error-free addition of two binary32 values (Knuth's TwoSum; Higham,
// "Accuracy and Stability of Numerical Algorithms", 2nd ed., section 4.3).
#pragma once

#include "engine/arithmetic.h"

struct two_sum_result {
    binary32 x;  // the rounded sum a + b
    binary32 y;  // its rounding error: a + b == x + y exactly, unless x overflowed
};

// Six binary32 operations in exactly this order; each is rounded before the
// next begins. The compensated sum always passes the running sum as `a`.
inline two_sum_result two_sum(binary32 a, binary32 b) {
    const binary32 x = a + b;
    const binary32 z = x - a;
    const binary32 t1 = x - z;
    const binary32 t2 = a - t1;
    const binary32 t3 = b - z;
    const binary32 y = t2 + t3;
    return {x, y};
}
