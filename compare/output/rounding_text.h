// What the outputs say about a rounding mode other than to nearest: the
// heading's words, the legend's lines on how every number was rounded.
#pragma once

#include <string>

#include "compare/rows/comparison.h"

// ", rounded toward zero", ", rounded stochastically (seed 1, trial 0, every
// random bit)": after the heading's format; "" to nearest.
std::string rounding_heading(const comparison& c);

// The legend's lines on the mode (every operation, the series' terms or
// the list's values, the reference, u), each ended by a line feed; "" to
// nearest.
std::string rounding_legend(const comparison& c);
