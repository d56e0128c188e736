// The arithmetic of each format the methods run in: a type for its values,
// the rounding of an exact-or-wider result to it, and the next wider format
// with the rounding from it and a running sum in it (for the "wider" method).
//
// WHY ONE BINARY32 OPERATION, ROUNDED ONCE, IS A BINARY16 (BFLOAT16) OPERATION
//
// The 16-bit formats are held in binary32; each operation is done in
// binary32 and its result rounded to the format (format_rounding.h). For
// + - * / of two numbers of a format of p bits, an operation rounded to
// nearest in a format of q >= 2p + 2 bits, then rounded to nearest in p
// bits, is the correctly rounded p-bit operation: the double rounding is
// innocuous (S. A. Figueroa, "When is double rounding innocuous?", ACM
// SIGNUM Newsletter 30(3), 1995). binary32 has q = 24 >= 2 * 11 + 2 = 24
// (binary16) and >= 2 * 8 + 2 = 18 (bfloat16). The theorem is one of
// significands (unbounded exponents); the ranges are what make it hold here:
//  * below: the methods use + and - (and the series term's 1 / i, i >= 1,
//    whose quotient lies far inside the normal range). The exact sum or
//    difference of two numbers of a format is a whole multiple of its
//    subnormal spacing (2^-24 for binary16, 2^-133 for bfloat16), so where it
//    lies below 2^-126 it is a binary32 subnormal exactly, and only the one
//    rounding to the format happens; above 2^-126 binary32 has all 24 bits;
//  * above: binary16's numbers stay far below binary32's overflow. For
//    bfloat16, an exact result at or above binary32's overflow threshold
//    2^128 - 2^103 gives binary32's infinity, and it is above bfloat16's
//    threshold 2^128 - 2^119 too, so infinity is right; below it, binary32's
//    finite result rounded to 8 bits is the bfloat16 result with unbounded
//    exponent, and round_to_bfloat16 makes it infinite exactly when it
//    reaches 2^128, which is IEEE 754's rule for overflow.
// So each method, all of whose operations are + and -, runs in the format's
// own arithmetic exactly.
#pragma once

#include "base/arithmetic.h"
#include "compare/methods/binary128_running_sum.h"
#include "compare/methods/format_rounding.h"
#include "compare/methods/number_format.h"

// binary32: its own hardware arithmetic, nothing to round.
struct binary32_arithmetic {
    using value = binary32;
    using wide = double;
    using wide_sum = plain_running_sum<wide>;
    static constexpr number_format format = number_format::fp32;
    static value round(value x) { return x; }
    static value narrow(wide x) { return static_cast<binary32>(x); }
};

struct binary16_arithmetic {
    using value = binary32;
    using wide = binary32;
    using wide_sum = plain_running_sum<wide>;
    static constexpr number_format format = number_format::fp16;
    static value round(value x) { return round_to_binary16(x); }
    static value narrow(wide x) { return round_to_binary16(x); }
};

struct bfloat16_arithmetic {
    using value = binary32;
    using wide = binary32;
    using wide_sum = plain_running_sum<wide>;
    static constexpr number_format format = number_format::bf16;
    static value round(value x) { return round_to_bfloat16(x); }
    static value narrow(wide x) { return round_to_bfloat16(x); }
};

struct binary64_arithmetic {
    using value = double;
    using wide = binary128;
    // binary128's addition is a library call: integer steps where they give
    // its result (binary128_running_sum.h).
    using wide_sum = binary128_running_sum;
    static constexpr number_format format = number_format::fp64;
    static value round(value x) { return x; }
    // GCC's conversion rounds to nearest, ties to even, once.
    static value narrow(wide x) { return static_cast<double>(x); }
};

// a + b and a - b in the format F.
template <class F>
inline typename F::value add(typename F::value a, typename F::value b) {
    return F::round(a + b);
}
template <class F>
inline typename F::value sub(typename F::value a, typename F::value b) {
    return F::round(a - b);
}
