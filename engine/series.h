// Generation of the harmonic and alternating harmonic series terms, with the
// ordinary and exact sums formed in the same pass.
#pragma once

#include <cstdint>

#include "engine/arithmetic.h"

struct series_sums {
    binary32 ordinary;  // from +0, each term added as it is generated
    binary128 exact;    // from binary128 +0, each widened term added as generated
};

// term i (i = 1..t) = 1 / binary32(i), one binary32 division; for the
// alternating series sign = -sign (from -1) and term = binary32(sign) * term,
// so the terms run +1, -1/2, +1/3, ...  Stores term i as terms[i - 1].
// Requires t >= 1.
series_sums generate_series(std::int32_t t, bool alternating, binary32* terms);
