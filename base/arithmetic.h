// The arithmetic this program relies on, stated once and checked at compile time.
//
//  * binary32 is IEEE 754 single precision and every float expression is
//    evaluated in binary32 (FLT_EVAL_METHOD == 0: SSE, no x87 excess precision);
//  * binary128 is GCC's __float128, every operation rounded to nearest, ties to even;
//  * the build never contracts a*b+c into an FMA and never reassociates
//    (-ffp-contract=off, no -ffast-math); tests/engine checks both at run time;
//  * the rounding mode is round-to-nearest and no exception traps (set at start-up).
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>

using binary32 = float;
using binary128 = __float128;

static_assert(std::numeric_limits<float>::is_iec559, "binary32 must be IEEE 754 single precision");
static_assert(std::numeric_limits<double>::is_iec559, "binary64 must be IEEE 754 double precision");
static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in binary32");
static_assert(sizeof(binary128) == 16, "binary128 must be 16 bytes");
#if defined(__FAST_MATH__)
#error "sumerr must not be built with -ffast-math: the summation methods depend on strict IEEE order"
#endif
