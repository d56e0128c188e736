// What a row shows besides the sums: every method's error, the condition
// number and the bounds, worked out once for the table and the CSV.
#pragma once

#include <array>

#include "compare/rows/comparison_row.h"
#include "compare/methods/method.h"

struct method_error {
    double ulps;      // error_in_ulps(value, exact)
    double relative;  // relative_error(value, exact)
};

struct row_figures {
    std::array<method_error, method_count> error;  // indexed by index_of(method)
    double condition;  // condition_number
    // The classic bounds in ulps of the exact sum; an infinity where the
    // analysis bounds nothing.
    double ordinary_bound_ulps;
    double compensated_bound_ulps;
};

row_figures figures_of(const comparison_row& row);
