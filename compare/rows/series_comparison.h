// The comparison of every method on the decades of a series.
#pragma once

#include <cstdint>
#include <vector>

#include "base/evaluation.h"
#include "compare/rows/comparison_row.h"

// Rows k = 1 .. decades: the first 10^k terms of the harmonic or alternating
// harmonic series (decades <= 9; none for decades <= 0). The ordinary,
// compensated and exact sums, and the last terms that changed the ordinary
// sum and the correction, come from sumerr's own series pass, as sumerr shows
// them. The other methods follow one stream of terms, generated a block at a
// time and never stored, from which every row is read off when its count is
// reached; the methods are split over two threads when `use_threads` (the
// same values without).
// With shortcuts, Neumaier's sum is the compensated sum of sumerr's pass (the
// same chain), the binary64 sum and the ordinary sum's record take runs of
// equal terms whole (series_binary64_sums.h), Kahan's sum and SumK take the
// runs the terms are written from, and the sum of the magnitudes comes from
// the series' exact sums; term_by_term hands the switch to sumerr's pass and
// every method, writes every term by its own division, streams it through
// every method and sums the magnitudes term by term: the plain path, with
// the same rows.
// With sumerr_sums_from::table, the rows are made as every other format's
// (compare_series_in): every method, the three included, by the table's
// algorithm over one stream of terms, term by term.
// The methods summed only when asked for, those `choice` shows, by a term
// loop of their own (order_sums.h).
std::vector<comparison_row> compare_series(std::int32_t decades, bool alternating, bool use_threads = true,
                                           evaluation how = evaluation::shortcuts,
                                           sumerr_sums_from from = sumerr_sums_from::engine,
                                           const method_choice& choice = {});
