// Lists of binary32 values with a chosen condition number, for studying how
// each summation method fares as the cancellation grows.
#pragma once

#include <cstdint>
#include <vector>

#include "base/arithmetic.h"

// The condition number of a sum, sum |x| / |sum x|, from the exact sums
// (infinite for an exact sum of zero, 1 for no terms).
double condition_number(const std::vector<binary32>& values);

struct ill_conditioned_list {
    std::vector<binary32> values;
    double condition = 0;  // what the values give (condition_number)
};

// n binary32 values whose condition number lies within a factor of 10 of
// `condition` wherever binary32 allows it (see ill_conditioned.cc for the
// method and its limits); otherwise the closest of the attempts made. The
// same n, condition and seed give the same values. n >= 0, condition >= 1.
ill_conditioned_list generate_ill_conditioned(std::int64_t n, double condition, std::uint64_t seed);
