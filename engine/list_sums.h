// The ordinary and exact sums of a term array read from a data file.
#pragma once

#include <cstdint>

#include "engine/arithmetic.h"

// Widening a binary32 term for the exact sum: to binary64, then to binary128.
// Both steps are exact.
inline binary128 widen(binary32 v) { return static_cast<binary128>(static_cast<double>(v)); }

// Left to right in binary32, starting from term 1 itself (so a single -0.0
// keeps its sign). Requires n >= 1.
binary32 ordinary_sum_list(std::int32_t n, const binary32* terms);

// Left to right in binary128 from the widened term 1, each addition rounded to
// nearest, ties to even. Requires n >= 1.
binary128 exact_sum_list(std::int32_t n, const binary32* terms);
