// The comparison of every method on a data list, in any format: one row
// path (list_comparison.cc) for binary32's lists and every other format's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "compare/rows/comparison_row.h"

// The row for terms[0 .. n-1] in binary32. The ordinary, compensated and
// exact sums are sumerr's own (its data-list rules: from the first term);
// the other methods run over the terms on two threads when `use_threads`
// (the same values without). For n <= 0 every sum is 0, as sumerr shows it.
// With shortcuts, the methods that share the ordinary sum's chain go over
// the list in one loop (compare/shortcuts/list_chain_sums.h, binary32's);
// term_by_term, each method on its own. The same row.
// With sumerr_sums_from::table, the ordinary and compensated sums of each
// method on its own are the table's algorithms in binary32; the exact sum is
// the engine's exact accumulator's either way, which sumerr's exact sum
// rounds.
// The methods summed only when asked for are those `choice` shows (order_sums.h).
comparison_row compare_list(const binary32* terms, std::int32_t n, bool use_threads = true,
                            evaluation how = evaluation::shortcuts, sumerr_sums_from from = sumerr_sums_from::engine,
                            const method_choice& choice = {});

// The rows of the prefixes terms[0 .. e-1] for e in `ends` (ascending, each
// at least 1: prefix_points.h), each the row compare_list gives for those
// terms alone, field by field: in one pass, each streamed method and the
// exact sum read off as it passes each count, and each method summed as a
// whole once per prefix. term_by_term: each prefix's row made on its own,
// by compare_list's plain path (the same rows).
std::vector<comparison_row> compare_list_prefixes(const binary32* terms, std::span<const std::int64_t> ends,
                                                  bool use_threads = true, evaluation how = evaluation::shortcuts,
                                                  sumerr_sums_from from = sumerr_sums_from::engine,
                                                  const method_choice& choice = {});
