// The exact sum of the series terms from 2^24 on, binade by binade in closed
// form: each binade's runs from sums over the 2^23 significands of its
// values, which are the same in every binade.
#pragma once

#include <cstdint>

// The sum of terms a..b (2^24 <= a <= b <= max_series_index) of the harmonic
// or alternating harmonic series, exactly, in the fixed point of
// series_fixed_point.h: the same integer as the run-by-run sum
// (series_exact.h), whose reference it has beside it.
std::int64_t exact_sum_by_binades(std::int32_t a, std::int32_t b, bool alternating);

// Over the significands J = j0 .. j1 - 1 (2^23 <= j0 <= j1 <= 2^24) of the
// binary32 values of one binade, with Y(J) = (1 / J rounded to binary32)
// times 2^47, an integer: plain = the sum of Y(J), alternate = the sum of
// (-1)^J Y(J). Formed one J at a time here, as the reference of the table
// behind exact_sum_by_binades.
struct significand_sums {
    std::int64_t plain = 0;
    std::int64_t alternate = 0;
};
significand_sums significand_sums_one_by_one(std::int32_t j0, std::int32_t j1);

// The same sums through the table of prefix sums (built on first use).
significand_sums significand_sums_from_table(std::int32_t j0, std::int32_t j1);
