// How far a result lies from the exact sum: in units in the last place of
// its format at the exact sum, and relative to it. Results are passed in
// binary64, which holds every value of every format exactly.
#pragma once

#include "base/arithmetic.h"
#include "compare/formats/number_format.h"
#include "engine/exact_fixed_sum.h"

// What the ulps take from a format: its precision p and the exponent e_min
// of its smallest normal number.
struct ulp_format {
    int precision;
    int min_exponent;
};

constexpr ulp_format ulps_of(const format_facts& f) { return {f.precision, f.min_exponent}; }

inline constexpr ulp_format binary32_ulps = ulps_of(binary32_facts);

// The spacing of the format's numbers at |v|: 2^(e - p + 1) where
// 2^e <= |v| < 2^(e + 1) and e >= e_min (binary32: 2^(e - 23), e >= -126);
// the subnormal spacing 2^(e_min - p + 1) below 2^e_min (and at 0). Exact,
// also beyond the format's range. Infinite for an infinity, NaN for a NaN.
binary128 ulp_of(binary128 v, ulp_format f = binary32_ulps);

// (value - exact) / ulp_of(exact), signed. An infinite or NaN value gives an
// infinity or a NaN, following the arithmetic (so an infinite exact sum
// gives a NaN: its units are not a measure).
double error_in_ulps(double value, binary128 exact, ulp_format f = binary32_ulps);

// (value - exact) / |exact|, signed; 0 when the value equals the exact sum
// (also when both are 0), an infinity when only the exact sum is 0.
double relative_error(double value, binary128 exact);

// The binary32 number nearest the exact sum, ties to even: the best any
// binary32 result can be.
binary32 rounded_to_binary32(binary128 exact);

// The same measures against the exact sum itself (the comparison's reference
// wherever the terms are finite), each from the exact difference value -
// exact, rounded once: the binary128 forms above round the sum first.

// The exponent e of ulp_of at the exact sum: the spacing is 2^e.
int ulp_exponent_of(const binary64_fixed_sum& exact, ulp_format f = binary32_ulps);

// (value - exact) / 2^e, the exact difference scaled by a power of two and
// rounded once to binary64 (an infinity beyond its range). An infinite value
// gives its infinity, a NaN a NaN.
double error_in_ulps(double value, const binary64_fixed_sum& exact, ulp_format f = binary32_ulps);

// (value - exact) / |exact|: 0 when the value is the exact sum, an infinity
// when only the exact sum is 0; otherwise the exact difference and the exact
// sum, each scaled by the same power of two that brings the sum to [1, 2)
// and rounded once to binary64, divided (within 1.5 binary64 ulps, unless
// the quotient lies below binary64's normal range).
double relative_error(double value, const binary64_fixed_sum& exact);
