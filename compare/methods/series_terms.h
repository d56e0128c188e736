// The terms of the harmonic and alternating harmonic series, a block at a time.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// Writes terms first .. first + count - 1 into out[0 .. count - 1] by
// sumerr's rule: term i = 1 / binary32(i), one binary32 division (i rounded
// to the nearest binary32); for the alternating series, multiplied by
// binary32(+1) for odd i and binary32(-1) for even i (exact), which is what
// flipping a sign from -1 before every term gives. Requires
// first + count - 1 <= 10^9.
void series_terms(std::int64_t first, std::int32_t count, bool alternating, binary32* out);
