/*
 * Runs the terms after the first through compensated_step in index order, then adds c to s.
 */
#include "engine/tracked_compensated_sum.h"

#include "base/require.h"
#include "engine/compensated_step.h"

tracked_compensated_result tracked_compensated_sum(std::int32_t n, const binary32* terms) {
    SUMERR_REQUIRE(n >= 1);
    binary32 s = terms[0];
    binary32 c = 0.0f;
    // With n = 1 the loop is skipped and these marks are returned.
    std::int64_t last_s = 1, last_c = 0;
    for (std::int32_t i = 2; i <= n; ++i) compensated_step(s, c, terms[i - 1], std::int64_t{i}, last_s, last_c);
    return {{s + c, c}, last_s, last_c};
}
