// The plot of a comparison made over several trials (--trials): each
// method's mean error as its line, in a band from its least to its largest
// error over the trials.
#pragma once

#include <cstddef>
#include <string>

#include "compare/rows/comparison.h"

// The data the plot reads in place of the CSV: a header, then one record
// per row: `terms`, and for every method of the CSV (the methods summed only
// when asked for where shown) <key>_ulps (its mean error over the trials),
// <key>_ulps_min and <key>_ulps_max ("nan" where not computed).
std::string trials_plot_data(const comparison& c);

// The plot element of method m's band (no title), read from the data at
// `data_path`: filled between its least and largest error, in its colour,
// half see-through, so that the lines and other bands show through; its
// columns named by its key with `parameters` (SumK's its K), as the data's.
std::string trial_band(const std::string& data_path, std::size_t m, const method_parameters& parameters);

// The note under the key: what the lines and the bands are; "" without trials.
std::string trials_plot_note(const comparison& c);
