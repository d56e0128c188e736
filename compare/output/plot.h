// Drawing the comparison with gnuplot.
#pragma once

#include <string>

#include "compare/output/output_options.h"
#include "compare/rows/comparison.h"

// Draws the plot file of `options` with gnuplot (found on PATH), fed the CSV:
// the file of --csv when there is one (already written), otherwise the same
// text in a temporary file, removed afterwards. Returns "" when the plot is
// drawn, otherwise what went wrong, in a few words for a message.
std::string draw_plot(const comparison& c, const output_options& options);
