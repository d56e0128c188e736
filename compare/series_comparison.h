// The comparison of every method on the decades of a series.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/comparison_row.h"

// Rows k = 1 .. decades: the first 10^k terms of the harmonic or alternating
// harmonic series (1 <= decades <= 9). The ordinary, compensated and exact
// sums come from sumerr's own series pass, one decade at a time, as sumerr
// shows them. The other methods follow one stream of terms, generated a block
// at a time and never stored whole, from which every row is read off when its
// count is reached; the methods are split over two threads when
// `use_threads` (the same values without). `scratch` holds 10^decades terms
// for sumerr's pass.
std::vector<comparison_row> compare_series(std::int32_t decades, bool alternating, binary32* scratch,
                                           bool use_threads = true);
