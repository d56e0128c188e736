// The companion's other reading: a plain list of numbers (--values).
#pragma once

#include <optional>
#include <string>

#include "base/evaluation.h"
#include "compare/input/decimal_in_format.h"
#include "compare/input/values_list.h"
#include "compare/rows/comparison.h"

// Reads the numbers of `file` ("-": standard input), a list, one column of
// a table or a NumPy array (compare/input/values_input.h), and compares the
// methods on them, as on a data list of those values. The notes of the
// reading go to standard error first; a file that is not read ends the
// process with a line saying why and its status (29, 30, 59, 64, 24 for no
// numbers at all, 2 for a table or an array whose column is not picked).
// `how`: the shortcuts of the reading and the sums, or their plain paths.
// `accumulate`, where given and not `format`: the values are rounded to
// `format` and summed in `accumulate` (--accumulate).
comparison read_values_and_compare(const std::string& file, number_format format = number_format::fp32,
                                   const values_column& column = {}, evaluation how = evaluation::shortcuts,
                                   std::optional<number_format> accumulate = std::nullopt);

// How a decimal becomes a value of `format` (decimal_in_format.h), by the
// conversion's path `how`.
values_format values_format_of(number_format format, evaluation how = evaluation::shortcuts);

// The row of a list of values of `format` (not binary32), read from `name`.
// A list whose exact sum the fixed point cannot hold ends the process with a
// line naming `name` and status 64.
comparison_row format_list_row(number_format format, const std::vector<double>& values, const std::string& name,
                               evaluation how = evaluation::shortcuts);

// Writes "sumerr-compare: `text`" as a line on standard error.
void error_line(const std::string& text);
