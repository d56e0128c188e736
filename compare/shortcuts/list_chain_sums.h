// The methods of a binary32 list that run on the ordinary sum's own chain,
// formed in one loop over the terms.
//
// WHY ONE CHAIN SERVES FOUR METHODS
// The ordinary sum (sumerr's, from term 1), the compensated sum's running
// sum s, Neumaier's running sum and the ordinary sum's tracker all start from
// term 1 and take every later term x as s = s + x, one binary32 addition with
// the operands in that order, and nothing else ever changes their s. The
// same operations on the same operands give the same values (a NaN's bits
// aside: which of two NaNs an addition passes on is the compiler's choice of
// operand order, but every NaN is shown and counted alike,
// engine/compensated_step.h), so the four
// sequences of s are one sequence, step by step, and forming it once leaves
// every method's other state (computed from s before the step, the sum t
// after it and x, in each method's own order) exactly as the method forms it
// alone. The binary64 sum and its magnitudes only read x. (What the
// finiteness of the chain saves besides: list_chain_sums.cc.)
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/arithmetic.h"
#include "engine/binary64_exact_accumulator.h"

struct list_chain_sums {
    binary32 s = 0;  // the ordinary sum (and the running sum of the next two)
    // The compensated sum's correction and the last term that changed it (by
    // its bits; 0 while it stayed +0), as tracked_compensated_sum.
    binary32 c = 0;
    std::int64_t c_changed = 0;
    binary32 neumaier_c = 0;  // Neumaier's correction: its sum is s + neumaier_c
    // The ordinary sum's tracker (compare/methods/accumulators.h: basic_ordinary_tracker).
    std::int64_t changed = 0;
    std::int64_t absorbed = 0;
    // The exact sum of |s_i| over its partial sums s_2 .. s_n, and whether
    // every one is finite (else the sum is no number).
    binary64_fixed_sum partials{};
    bool partials_finite = true;
    // The binary64 sum (basic_wider_accumulator) and the sum of |term|
    // (basic_magnitude_accumulator), exactly.
    double wide = 0.0;
    binary64_fixed_sum magnitudes{};
};

// All of the above over terms[0 .. n-1]. Requires n >= 1.
list_chain_sums list_chain_sums_of(const binary32* terms, std::int64_t n);

// The same for each prefix terms[0 .. e-1], e in `ends` (ascending, each at
// least 1), in one pass over terms[0 .. ends.back() - 1]: the chain's state
// read off as it passes each end. Each is what list_chain_sums_of(terms, e)
// gives.
std::vector<list_chain_sums> list_chain_sums_at(const binary32* terms, std::span<const std::int64_t> ends);
