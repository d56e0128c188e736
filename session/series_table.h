// The series tables: one row per decade of the harmonic or alternating
// harmonic series.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "engine/trace_sink.h"

// Writes the title and the header of a series table to the data file.
void write_series_heading();

// Writes, for k = 1..n, the row of the first 10^k terms to the data file
// (nothing for n <= 0). `terms` is the table's term array, 10^n zero values:
// only a traced table of one decade (a sink given and n = 1) fills it, with
// its 10 terms, to show the summation step by step through `trace`; a longer
// table is never traced. The rows are summed `how` (series_pass).
void write_series_rows(std::int32_t n, bool alternating, binary32* terms, const trace_sink* trace, evaluation how);
