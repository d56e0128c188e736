// Binary64 sums that add one value many times: the binary64 sum of a series
// over its runs of equal terms, and a sum that keeps adding one constant.
// The results are the bits of the additions made one at a time, in order.
#pragma once

#include <cstdint>

#include "engine/series_runs.h"

enum class binary64_runs_method {
    frames,        // whole runs in the accumulator's integer frame where provably exact
    term_by_term,  // one binary64 addition per term: the plain path
};

// a + v + v + ... + v with m additions, each rounded to binary64 (to nearest,
// ties to even), for finite a >= 0 and v >= 0 and m >= 0.
double add_repeatedly(double a, double v, std::int64_t m,
                      binary64_runs_method method = binary64_runs_method::frames);

// a plus the terms of `runs`, in order, each widened to binary64 and added
// with one rounded binary64 addition: run k has count[k] terms of magnitude
// magnitude[k] (as fill_runs gives them: non-increasing magnitudes), all
// positive, or, when `alternating`, the term of index i negative for even i.
// For finite a (the frames are taken for a > 0 only).
double add_runs(double a, const term_runs& runs, bool alternating,
                binary64_runs_method method = binary64_runs_method::frames);
