// The companion's other reading: a plain list of numbers (--values).
#pragma once

#include <string>

#include "compare/input/decimal_in_format.h"
#include "compare/rows/comparison.h"

// Reads the list of numbers in `file` ("-": standard input) and compares the
// methods on it, as on a data list of those values. A field that is not a
// number ends the process with a line naming it and status 59 (64 for a
// number beyond binary32's range); a file that cannot be read, with 29 (not
// found) or 30.
comparison read_values_and_compare(const std::string& file, number_format format = number_format::fp32);

// How a decimal becomes a value of `format` (decimal_in_format.h).
values_format values_format_of(number_format format);

// The row of a list of values of `format` (not binary32), read from `name`.
// A list whose exact sum the fixed point cannot hold ends the process with a
// line naming `name` and status 64.
comparison_row format_list_row(number_format format, const std::vector<double>& values, const std::string& name);

// Writes "sumerr-compare: `text`" as a line on standard error.
void error_line(const std::string& text);
