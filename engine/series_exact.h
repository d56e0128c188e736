// The exact sum of a range of series terms in fixed point: binade by binade
// in closed form from 2^24 on (series_binades.h), or run by run.
#pragma once

#include <cstdint>

enum class exact_method {
    binades,     // closed form over whole binades from 2^24 on, run by run below
    run_by_run,  // every run's product added in: the reference of the closed form
};

// The sum of terms a..b (1 <= a <= b <= max_series_index) of the harmonic or
// alternating harmonic series, exactly, in the fixed point of
// series_fixed_point.h. Both methods give the same integer.
std::int64_t exact_series_sum(std::int32_t a, std::int32_t b, bool alternating,
                              exact_method method = exact_method::binades);
