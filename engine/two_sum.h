// Error-free addition of two binary32 values (Knuth's TwoSum; Higham,
// "Accuracy and Stability of Numerical Algorithms", 2nd ed., section 4.3).
#pragma once

#include "base/arithmetic.h"

struct two_sum_result {
    binary32 x;  // the rounded sum a + b
    binary32 y;  // its rounding error: a + b == x + y exactly, unless x overflowed
};

// The error term of two_sum, given the rounded sum x = a + b already formed:
// z = x - a, t1 = x - z, t2 = a - t1, t3 = b - z, y = t2 + t3, five binary32
// operations in exactly this order. T is binary32, or a vector of binary32
// lanes, each lane computed exactly like the scalar.
template <class T>
inline T two_sum_error(T a, T b, T x) {
    const T z = x - a;
    const T t1 = x - z;
    const T t2 = a - t1;
    const T t3 = b - z;
    return t2 + t3;
}

// Six binary32 operations in order, each rounded before the next begins. The
// compensated sum always passes the running sum as `a`.
inline two_sum_result two_sum(binary32 a, binary32 b) {
    const binary32 x = a + b;
    return {x, two_sum_error(a, b, x)};
}
