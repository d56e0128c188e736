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
