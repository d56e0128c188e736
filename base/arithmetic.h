// The arithmetic this program relies on, stated once and checked at compile time.
//
//  * binary32 is IEEE 754 single precision and every float expression is
//    evaluated in binary32 (FLT_EVAL_METHOD == 0: SSE, no x87 excess precision);
//  * binary128 is IEEE 754 quadruple precision, every operation rounded to
//    nearest, ties to even: long double where the platform's long double is
//    binary128 (aarch64 Linux), GCC's __float128 with libquadmath on x86-64
//    (whose long double is the x87 80-bit format). Its literals carry the Q
//    suffix on both: GCC gives a Q literal the binary128 type there is;
//  * the build never contracts a*b+c into an FMA and never reassociates
//    (-ffp-contract=off, no -ffast-math); tests/engine checks both at run time;
//  * the rounding mode is round-to-nearest and no exception traps (set at start-up).
#pragma once

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <limits>

using binary32 = float;
#if LDBL_MANT_DIG == 113
using binary128 = long double;
static_assert(std::numeric_limits<long double>::is_iec559, "long double must be IEEE 754 binary128");
#elif defined(__x86_64__)
using binary128 = __float128;
#else
#error "no binary128 type for this platform: long double is not binary128 and __float128 is GCC's on x86-64 only"
#endif

static_assert(std::numeric_limits<float>::is_iec559, "binary32 must be IEEE 754 single precision");
static_assert(std::numeric_limits<double>::is_iec559, "binary64 must be IEEE 754 double precision");
static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in binary32");
static_assert(sizeof(binary128) == 16, "binary128 must be 16 bytes");
static_assert(sizeof(0.5Q) == 16 && 0x1p-16382Q / 2 != 0 && 1 + 0x1p-112Q != 1 && 1 + 0x1p-113Q == 1,
              "Q literals must be binary128: 113 significand bits and its subnormals");
#if defined(__FAST_MATH__)
#error "sumerr must not be built with -ffast-math: the summation methods depend on strict IEEE order"
#endif

// The rounding mode every proof beside a shortcut assumes, to be checked
// where such a proof's domain begins (base/require.h).
inline bool rounds_to_nearest() { return std::fegetround() == FE_TONEAREST; }
