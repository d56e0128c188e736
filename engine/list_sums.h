// The ordinary and exact sums of a term array read from a data file.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "engine/compensated_sum.h"

// Widening a binary32 term for the exact sum: to binary64, then to binary128.
// Both steps are exact.
inline binary128 widen(binary32 v) { return static_cast<binary128>(static_cast<double>(v)); }

// Left to right in binary32, starting from term 1 itself (so a single -0.0
// keeps its sign). Requires n >= 1.
binary32 ordinary_sum_list(std::int32_t n, const binary32* terms);

// The exact sum of the terms, rounded once to binary128 (to nearest, ties to
// even); a zero sum is -0 only when every term is -0. With an infinity or a
// NaN among the terms, the sequential rule's result. Requires n >= 1.
binary128 exact_sum_list(std::int32_t n, const binary32* terms);

// Left to right in binary128 from the widened term 1, each addition rounded to
// nearest, ties to even. Requires n >= 1.
binary128 exact_sum_list_sequential(std::int32_t n, const binary32* terms);

// True when no addition of the sequential rule rounds (every partial sum is a
// binary128 number), so that it gives the exact sum's bits. False for
// infinities, NaNs, and terms spanning more than binary128's 113 bits (with
// the count's bits of headroom).
bool sequential_rule_is_exact(std::int32_t n, const binary32* terms);

// The three sums of a data list, as the results row shows them.
struct data_list_sums {
    binary32 ordinary = 0.0f;
    binary128 exact = 0;
    compensated_result compensated{0.0f, 0.0f};
};

// The sums of terms[0 .. n-1]. term_by_term: one after another, each on its
// own (ordinary_sum_list, exact_sum_list, compensated_sum); with shortcuts,
// the ordinary and compensated sums as one chain
// (compensated_and_ordinary_sum) on a second thread while this one forms the
// exact sum. The same bits either way. With a trace sink the compensated
// sum's steps go to it from this thread, one after another whatever `how`
// says. Requires n >= 1.
data_list_sums sums_of_data_list(std::int32_t n, const binary32* terms, const trace_sink* trace, evaluation how);
