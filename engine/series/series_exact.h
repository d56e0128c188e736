// The exact sum of a range of series terms in fixed point: binade by binade
// in closed form from 2^24 on (series_binades.h), or run by run.
#pragma once

#include <cstdint>

#include "base/evaluation.h"

// The sum of terms a..b (1 <= a <= b <= max_series_index) of the harmonic or
// alternating harmonic series, exactly, in the fixed point of
// series_fixed_point.h. With shortcuts, in closed form over whole binades
// from 2^24 on and run by run below; term_by_term, run by run throughout:
// each run's count times its one term, exactly (series_exact.cc), which is
// its terms added one at a time, as every term's fixed point is exact.
// Either way gives the same integer.
std::int64_t exact_series_sum(std::int32_t a, std::int32_t b, bool alternating,
                              evaluation how = evaluation::shortcuts);
