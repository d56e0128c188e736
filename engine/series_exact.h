// The exact sum of a range of series terms, formed run by run in fixed point.
#pragma once

#include <cstdint>


// The sum of terms a..b (1 <= a <= b <= max_series_index) of the harmonic or
// alternating harmonic series, exactly, in the fixed point of
// series_fixed_point.h.
std::int64_t exact_series_sum(std::int32_t a, std::int32_t b, bool alternating);
