// What the outputs say about a rounding mode other than to nearest: the
// heading's words, the legend's lines on how every number was rounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "compare/rows/comparison.h"

// ", rounded toward zero", ", rounded stochastically (seed 1, trial 0, every
// random bit)", with trials "(seed 1, 10 trials, every random bit)": after
// the heading's format; "" to nearest.
std::string rounding_heading(const comparison& c);

// The legend's lines on the mode (every operation, the series' terms or
// the list's values, the reference, u), each ended by a line feed; "" to
// nearest.
std::string rounding_legend(const comparison& c);

// Text wrapped at `width` columns, every line after the first indented by
// `indent`; the first begins at column `first`.
std::string wrapped(std::string_view text, std::size_t first, std::size_t indent, std::size_t width);
