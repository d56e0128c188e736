// Drawing the comparison with gnuplot.
#pragma once

#include <span>
#include <string>

#include "compare/output/output_options.h"
#include "compare/rows/comparison.h"
#include "recio/platform/output_file.h"

// Draws the plot file of `options` with gnuplot (found on PATH), fed the CSV
// in a temporary file of its own, always (the file of --csv may be a pipe, a
// terminal or /dev/null, which cannot be read back), removed afterwards.
// gnuplot draws onto a pipe within the time limit of the options (it is
// ended after it); the picture is written here into the plot file, replaced
// whole or not at all and never when it leads to one of `inputs` (see
// write_whole_file), with the outcome in `written`. Returns "" when gnuplot
// drew the picture, otherwise what went wrong, in a few words for a message
// (`written` is then not touched).
std::string draw_plot(const comparison& c, const output_options& options, std::span<const file_identity> inputs,
                      output_result& written);
