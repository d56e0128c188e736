// Drawing the comparison with gnuplot.
#pragma once

#include <string>

#include "compare/output/output_options.h"
#include "compare/rows/comparison.h"

// Draws the plot file of `options` with gnuplot (found on PATH), fed the CSV:
// the file of --csv when there is one (already written), otherwise the same
// text in a temporary file, removed afterwards. gnuplot draws onto a pipe; the
// picture is written here into the plot file, replaced whole or not at all.
// Returns "" when the plot is drawn, otherwise what went wrong, in a few
// words for a message; `write_failed` tells a failed write of the plot file
// from a failure of gnuplot.
std::string draw_plot(const comparison& c, const output_options& options, bool& write_failed);
