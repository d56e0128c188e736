// The compensated sum of a term array with the marks of where its running
// sum and its correction last changed, for the companion's report.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "engine/compensated_sum.h"

struct tracked_compensated_result {
    compensated_result sums;     // bit for bit compensated_sum's
    std::int64_t last_s_change;  // the last term that changed s (term 1 sets it)
    std::int64_t last_c_change;  // the last term that changed c; 0 while it stayed +0
};

// compensated_sum(n, terms) untraced, noting for each step whether it changed
// s and c (compensated_step.h says what a change is). Requires n >= 1.
tracked_compensated_result tracked_compensated_sum(std::int32_t n, const binary32* terms);
