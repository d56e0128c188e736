// The gnuplot script of a condition sweep: relative error against condition
// number, the classic figure of accurate summation.
#pragma once

#include <string>

#include "compare/output/output_options.h"
#include "compare/rows/comparison.h"

// A script for gnuplot that reads the CSV at `csv_path` (one record per
// list, every list of the same length) and draws each shown method's
// |relative error| against the list's condition number, both axes
// logarithmic, with each method's a-priori bound (compare/figures/
// error_bounds.h, for that length) as a line in the method's look. Methods
// whose values coincide on every list are drawn once, named together.
// Errors of 0 are drawn on a line of their own at the foot, labelled 0;
// errors beyond 10 (no digit right) at the top, labelled ">= 10".
std::string sweep_script(const comparison& c, const output_options& options, const std::string& csv_path);
