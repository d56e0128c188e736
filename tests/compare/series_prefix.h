// The state a running method reaches over the first terms of a series, where
// every index is a run of its own: where the runs of equal terms begin.
#pragma once

#include <cstdint>

#include "engine/series/series.h"

inline constexpr std::int32_t first_shared_run = std::int32_t{1} << 24;

// A running method (start and add) after terms 1 .. 2^24 - 1 one at a time.
template <class Accumulator>
Accumulator after_single_term_runs(bool alternating) {
    Accumulator a;
    a.start(series_term(1, alternating));
    for (std::int32_t i = 2; i < first_shared_run; ++i) a.add(series_term(i, alternating), i);
    return a;
}
