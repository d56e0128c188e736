// sumerr-compare --condition-sweep: every method over generated lists of
// rising condition number.
#pragma once

#include <cstdint>

#include "compare/arguments.h"
#include "compare/rows/comparison.h"

// The length of the sweep's lists, and how many lists it makes a decade of
// condition number.
inline constexpr std::int32_t sweep_list_length = 1000;
inline constexpr int sweep_lists_per_decade = 4;

// Rows, one per list: condition numbers asked 10^(j / 4) for j = 0 .. 4K,
// the list of step j generated with seed + j; the methods summed only when
// asked for, those `choice` shows.
comparison condition_sweep(int decades, std::uint64_t seed, evaluation how = evaluation::shortcuts,
                           const method_choice& choice = {});

// Runs the sweep of the options, writes a line per list on standard output
// (the condition number reached and each shown method's relative error), the
// CSV and the plot where asked, and ends the process.
[[noreturn]] void run_condition_sweep(const compare_options& options);
