// The gnuplot script that draws the comparison from its CSV.
#pragma once

#include <string>

#include "compare/output/output_options.h"
#include "compare/output/plot_style.h"
#include "compare/rows/comparison.h"

// A script for gnuplot that reads the CSV at `csv_path` (the columns named in
// csv_header) and draws every method's error in ulps against the number of
// terms into the plot file of `options`, as SVG or PNG of the requested size:
// the number of terms on a logarithmic axis, the errors on a symmetric
// logarithmic one (asinh: near 0 linear, beyond about 1 ulp logarithmic on
// both sides), a legend, axis labels and a title naming the series. Texts are
// shown as written (an underscore is an underscore). A method without a
// single finite error is left out of the drawing and named under it.
std::string plot_script(const comparison& c, const output_options& options, const std::string& csv_path);
