// Made-up batches of runs for the tests of what takes runs of equal terms.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/arithmetic.h"
#include "engine/series/series_runs.h"

// Runs of the given magnitudes and counts, one after another, their indices
// from `first` on.
inline term_runs consecutive_runs(std::int32_t first, const std::vector<std::pair<binary32, std::int32_t>>& runs) {
    term_runs out;
    for (const auto& [magnitude, count] : runs) {
        out.magnitude[out.size] = magnitude;
        out.first[out.size] = first;
        out.count[out.size] = count;
        first += count;
        ++out.size;
    }
    return out;
}
