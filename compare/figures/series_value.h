// The series' own partial sums, of the real numbers 1/i (not of their
// binary32 roundings): what the terms' rounding is measured against.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// H_n = 1 + 1/2 + ... + 1/n, for n >= 0, to about 31 significant digits.
binary128 harmonic_partial_sum(std::int64_t n);

// A_n = 1 - 1/2 + 1/3 - ... + (-1)^(n+1)/n = H_n - H_floor(n/2) (the even
// terms taken twice out of H_n: 2 (1/2 + 1/4 + ... ) = H_floor(n/2)), for
// n >= 0, to about 31 significant digits.
binary128 alternating_partial_sum(std::int64_t n);

// A bound on |t_1 + ... + t_n - H_n| (harmonic) or |t_1 - t_2 + ... - A_n|
// (alternating) for the terms t_i = fl(1 / fl(i)) of a format with unit
// roundoff u = 2^u_exponent, rounding to nearest, where every 1/i is in the
// format's normal range: 2u / (1 - u) H_n (proof beside it). Where the
// exact sum of the terms is not formed, it is how far the terms' rounding
// alone can take their sum from the series' value.
binary128 term_rounding_bound(std::int64_t n, int u_exponent);
