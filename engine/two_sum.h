// Error-free addition (Knuth's TwoSum; Higham, "Accuracy and Stability of
// Numerical Algorithms", 2nd ed., section 4.3): the one place it is written,
// for sumerr's binary32 chains, their vector lanes and the companion's
// formats alike.
#pragma once

#include "base/arithmetic.h"

struct two_sum_result {
    binary32 x;  // the rounded sum a + b
    binary32 y;  // its rounding error: a + b == x + y exactly, unless x overflowed
};

// The rounding of each operation beyond the hardware's own: none where the
// hardware format is the format (binary32, binary64 and vectors of their
// lanes). A format held in a wider one (binary16 in binary32) passes a type
// with a static `round` to it instead (compare/methods/format_arithmetic.h).
struct hardware_rounding {
    template <class T>
    static T round(T x) {
        return x;
    }
};

// What TwoSum forms after the rounded sum x = a + b: z = x - a, the part of b
// that x took, and y, the error term.
template <class T>
struct two_sum_tail {
    T z;
    T y;
};

// The steps after x = a + b (a + b rounded): z = x - a, t1 = x - z,
// t2 = a - t1, t3 = b - z, y = t2 + t3, five operations in exactly this
// order, each rounded before the next begins. With rounding to nearest, in
// any binary format, a + b = x + y exactly unless x overflowed. T is a
// format's value type, or a vector of binary32 lanes, each lane computed
// exactly like the scalar.
template <class Rounding = hardware_rounding, class T>
inline two_sum_tail<T> two_sum_tail_of(T a, T b, T x) {
    const T z = Rounding::round(x - a);
    const T t1 = Rounding::round(x - z);
    const T t2 = Rounding::round(a - t1);
    const T t3 = Rounding::round(b - z);
    return {z, Rounding::round(t2 + t3)};
}

// The error term y alone.
template <class Rounding = hardware_rounding, class T>
inline T two_sum_error(T a, T b, T x) {
    return two_sum_tail_of<Rounding>(a, b, x).y;
}

// Six binary32 operations in order, each rounded before the next begins. The
// compensated sum always passes the running sum as `a`.
inline two_sum_result two_sum(binary32 a, binary32 b) {
    const binary32 x = a + b;
    return {x, two_sum_error(a, b, x)};
}
