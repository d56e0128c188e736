// The table's lines for a comparison made over several trials (--trials):
// what the trials are, and per row each method's error over them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "compare/rows/comparison.h"
#include "compare/rows/method_table.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/trials.h"

// The legend's lines on the trials, each ended by a line feed; "" without
// trials.
std::string trials_legend(const comparison& c);

// "3 of 10 trials".
std::string trials_text(std::int64_t count, const comparison& c);

// Under a row's heading: the column header, then two lines per method shown,
// its error in ulps and its relative error over the trials (mean, standard
// deviation, least, largest), the first with the method's bounds from `f`
// (trial 0's figures: the bounds are the same in every trial).
std::string trial_method_lines(const comparison& c, const comparison_row& row, const row_trials& s,
                               const row_figures& f, const std::array<bool, method_count>& shown);

// With a confidence: the methods shown whose error lay beyond their
// probabilistic bound in some trial, and in how many; "" where none did.
std::string trials_beyond_line(const comparison& c, const comparison_row& row, const row_trials& s,
                               const std::array<bool, method_count>& shown);
