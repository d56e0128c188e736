// Binary64 sums that add one value many times: the binary64 sum of a series
// over its runs of equal terms, and a sum that keeps adding one constant.
// The results are the bits of the additions made one at a time, in order.
#pragma once

#include <cstdint>

#include "base/evaluation.h"
#include "engine/series/series_runs.h"

// a + v + v + ... + v with m additions, each rounded to binary64 (to nearest,
// ties to even), for finite a >= 0 and v >= 0 and m >= 0. With shortcuts,
// whole stretches in the accumulator's integer frame where provably exact;
// term_by_term, one binary64 addition per term. The same bits.
double add_repeatedly(double a, double v, std::int64_t m, evaluation how = evaluation::shortcuts);

// a plus the terms of `runs`, in order, each widened to binary64 and added
// with one rounded binary64 addition: run k has count[k] terms of magnitude
// magnitude[k] (as fill_runs gives them: non-increasing magnitudes), all
// positive, or, when `alternating`, the term of index i negative for even i.
// For finite a (the frames are taken for a > 0 only). Either way, as above.
double add_runs(double a, const term_runs& runs, bool alternating, evaluation how = evaluation::shortcuts);
