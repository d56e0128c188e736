// The comparison as a table for people, aligned in columns.
#pragma once

#include <array>
#include <string>

#include "compare/output/output_options.h"
#include "compare/rows/comparison.h"
#include "compare/rows/method_table.h"

// A title, a short key to the columns, then a block per row: the count of
// terms with the exact sum and the condition number, a line per method
// (value, error in ulps, relative error, bound), the last term that changed
// the ordinary sum, sumerr's correction with the last term that changed it,
// the ordinary sum's absorbed terms and running bound, and the depth of the
// pairwise tree. Lines end with LF. `shown` picks the method lines
// (--methods); every one by default.
std::string comparison_table(const comparison& c,
                             const std::array<bool, method_count>& shown = default_methods());
