// The comparison of every method on a data list.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "compare/rows/comparison_row.h"

// The row for terms[0 .. n-1]. The ordinary, compensated and exact sums are
// sumerr's own (its data-list rules: from the first term); the other methods
// run over the terms on two threads when `use_threads` (the same values
// without). For n <= 0 every sum is 0, as sumerr shows it. With shortcuts,
// the methods that share the ordinary sum's chain go over the list in one
// loop (compare/methods/list_chain_sums.h); term_by_term, each method on its
// own, sumerr's sums as sumerr forms them. The same row.
comparison_row compare_list(const binary32* terms, std::int32_t n, bool use_threads = true,
                            evaluation how = evaluation::shortcuts);
