// The ordinary and exact sums of a term array read from a data file.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// Widening a binary32 term for the exact sum: to binary64, then to binary128.
// Both steps are exact.
inline binary128 widen(binary32 v) { return static_cast<binary128>(static_cast<double>(v)); }

// Left to right in binary32, starting from term 1 itself (so a single -0.0
// keeps its sign). Requires n >= 1.
binary32 ordinary_sum_list(std::int32_t n, const binary32* terms);

// Left to right in binary128 from the widened term 1, each addition rounded to
// nearest, ties to even. Requires n >= 1. Takes the fixed-point path below when
// it provably gives the same value, the sequential rule otherwise.
binary128 exact_sum_list(std::int32_t n, const binary32* terms);

// The rule as written: one binary128 addition per term.
binary128 exact_sum_list_sequential(std::int32_t n, const binary32* terms);

// True when every partial sum of the terms is representable in binary128, so
// that no addition of the sequential rule rounds and the exact integer sum in
// fixed point equals it. False for infinities, NaNs, and terms spanning more
// than binary128's 113 bits (with the count's bits of headroom).
bool exact_sum_fits_fixed_point(std::int32_t n, const binary32* terms);
