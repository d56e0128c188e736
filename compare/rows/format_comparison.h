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
#include <span>
#include <vector>

#include "base/evaluation.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/formats/number_format.h"
#include "compare/formats/random_draws.h"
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
// The methods summed only when asked for, those `choice` shows, by a term
// loop of their own to 10^9 terms (order_sums.h). `terms_format`, where
// given and not `format`: the terms are that format's (its rule: i and
// 1 / i rounded to it), summed in `format`, which holds every value of it
// (--accumulate); taken by runs where its terms come in runs.
std::vector<comparison_row> compare_series_in(number_format format, std::int32_t decades, bool alternating,
                                              const progress_report& progress = {},
                                              evaluation how = evaluation::shortcuts, const method_choice& choice = {},
                                              std::optional<number_format> terms_format = std::nullopt);

// The same in any policy: in a mode other than round to nearest every
// format's rows by the plain term loop (the shortcuts' arguments are to
// nearest) but where the terms come in runs in a deterministic mode, a
// stochastic mode's draws keyed by `setup`; binary32's rows by the table's
// algorithms, as every other format's. The terms of `terms_format` rounded
// in the policy's mode too.
std::vector<comparison_row> compare_series_in(arithmetic_policy policy, const draw_setup& setup, std::int32_t decades,
                                              bool alternating, const progress_report& progress = {},
                                              evaluation how = evaluation::shortcuts, const method_choice& choice = {},
                                              std::optional<number_format> terms_format = std::nullopt);

// The row of a list whose values are already numbers of `format` (held in
// binary64), by the same row path as binary32's (list_comparison.h), every
// method by the table's algorithm in the format; on two threads when
// `use_threads`. False, with no row, when a value is an infinity or a NaN
// (the exact sum is then no number). `how`: the methods' shortcuts (the
// wider sum's integer steps in binary64) or their plain steps.
bool compare_list_in(number_format format, const std::vector<double>& values, comparison_row& row,
                     bool use_threads = true, evaluation how = evaluation::shortcuts, const method_choice& choice = {});
// The same for values[0 .. n-1], which are used where they are (binary64's
// are never copied).
bool compare_list_in(number_format format, const double* values, std::int64_t n, comparison_row& row,
                     bool use_threads = true, evaluation how = evaluation::shortcuts, const method_choice& choice = {});

// The same in any policy: every method in the format's arithmetic in the
// policy's mode, a stochastic mode's draws keyed by `setup` (binary32's
// values too are then numbers summed by the table's algorithms, as every
// other format's; the binary32 list with an infinity or a NaN has a row to
// nearest only).
bool compare_list_in(arithmetic_policy policy, const double* values, std::int64_t n, comparison_row& row,
                     const draw_setup& setup, bool use_threads = true, evaluation how = evaluation::shortcuts,
                     const method_choice& choice = {});
bool compare_list_in(arithmetic_policy policy, const std::vector<double>& values, comparison_row& row,
                     const draw_setup& setup, bool use_threads = true, evaluation how = evaluation::shortcuts,
                     const method_choice& choice = {});

// The rows of the prefixes of such a list, values[0 .. e-1] for e in `ends`
// (ascending, each at least 1), as compare_list_prefixes makes them: each the
// row compare_list_in gives for that prefix alone. False, with no rows, as
// compare_list_in.
bool compare_list_prefixes_in(number_format format, const double* values, std::span<const std::int64_t> ends,
                              std::vector<comparison_row>& rows, bool use_threads = true,
                              evaluation how = evaluation::shortcuts, const method_choice& choice = {});
bool compare_list_prefixes_in(arithmetic_policy policy, const double* values, std::span<const std::int64_t> ends,
                              std::vector<comparison_row>& rows, const draw_setup& setup, bool use_threads = true,
                              evaluation how = evaluation::shortcuts, const method_choice& choice = {});
