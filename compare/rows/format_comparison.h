// The comparison in any format by the table's algorithms alone (binary16,
// bfloat16 and binary64 are summed so; binary32 too, where a test holds
// sumerr's own sums against them): every method in the format's own
// arithmetic, the exact sum of the terms as they are in the format for
// reference. A list's row is made by the one row path of every format
// (list_comparison.h); binary32's series rows, with sumerr's own sums and
// the shortcuts over runs of equal terms, are series_comparison's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/evaluation.h"
#include "compare/formats/number_format.h"
#include "compare/rows/comparison_row.h"

// Told now and then how far a long computation is: rows finished, terms done.
using progress_report = std::function<void(std::int32_t rows_done, std::int64_t terms_done)>;

// Rows k = 1 .. decades of the harmonic or alternating harmonic series in
// `format`, from one stream of terms (format_series_terms.h) that every
// method follows; none for decades <= 0. `progress`, when given, is called
// about every million terms. With shortcuts, binary16's and bfloat16's
// series are taken a run of equal terms at a time (each method by its
// stretches, the pairwise sums by their subtrees inside a run, the exact sum
// and the magnitudes by whole multiples of a term); term_by_term streams
// every term through every method: the plain path, with the same rows.
// binary64's rows, with shortcuts, come from the binade frame and chunks side
// by side (compare/shortcuts/binary64_series_rows.h).
// `terms_format`, where given and not `format`: the terms are that format's
// (its rule: i and 1 / i rounded to it), summed in `format`, which holds every
// value of it (--accumulate); taken by runs where its terms come in runs.
std::vector<comparison_row> compare_series_in(number_format format, std::int32_t decades, bool alternating,
                                              const progress_report& progress = {},
                                              evaluation how = evaluation::shortcuts,
                                              std::optional<number_format> terms_format = std::nullopt);

// The row of a list whose values are already numbers of `format` (held in
// binary64), by the same row path as binary32's (list_comparison.h), every
// method by the table's algorithm in the format; on two threads when
// `use_threads`. False, with no row, when a value is an infinity or a NaN
// (the exact sum is then no number). `how`: the methods' shortcuts (the
// wider sum's integer steps in binary64) or their plain steps.
bool compare_list_in(number_format format, const std::vector<double>& values, comparison_row& row,
                     bool use_threads = true, evaluation how = evaluation::shortcuts);
