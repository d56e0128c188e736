// Generation of the harmonic and alternating harmonic series terms, with the
// sums formed in the same pass.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "engine/compensated_sum.h"

// The largest term count a decade can have: 10^9.
inline constexpr std::int32_t max_series_terms = 1000000000;

struct series_sums {
    binary32 ordinary;  // from +0, each term added as it is generated
    binary128 exact;    // from binary128 +0, each widened term added as generated
};

// term i (i = 1..t) = 1 / binary32(i), one binary32 division; for the
// alternating series sign = -sign (from -1) and term = binary32(sign) * term,
// so the terms run +1, -1/2, +1/3, ...  Stores term i as terms[i - 1].
// This is the rule as written, one binary128 addition per term.
// Requires 1 <= t <= max_series_terms.
series_sums generate_series(std::int32_t t, bool alternating, binary32* terms);

struct series_decade {
    series_sums sums;
    compensated_result compensated;
};

// The same terms, the same ordinary and exact sums, and compensated_sum(t,
// terms) without its trace, all in one pass: bit for bit what
// generate_series followed by an untraced compensated_sum gives, several times
// faster. Uses 8-lane AVX2 code where the processor has it, unless
// allow_wide_lanes is false (the tests check both). Requires
// 1 <= t <= max_series_terms.
series_decade sum_series_decade(std::int32_t t, bool alternating, binary32* terms, bool allow_wide_lanes = true);
