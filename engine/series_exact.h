// The exact sum of a range of series terms, formed run by run in fixed point.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// Fixed point in units of 2^-53: every term of either series up to
// max_series_index is such a multiple (see series_exact.cc).
inline constexpr int series_fixed_shift = 53;

// The sum of terms a..b (1 <= a <= b <= max_series_index) of the harmonic or
// alternating harmonic series, exactly, in units of 2^-53.
std::int64_t exact_series_sum(std::int32_t a, std::int32_t b, bool alternating);

// A fixed-point sum as binary128, exactly (at most 63 significant bits).
binary128 binary128_from_fixed(std::int64_t fixed);
