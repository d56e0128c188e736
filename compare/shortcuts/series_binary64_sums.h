// What the comparison of a binary32 series follows beside sumerr's own sums:
// the terms accumulated in binary64, and the ordinary sum's record of itself
// (where it last changed, how many terms it absorbed, the exact sum of its
// partial sums).
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "compare/methods/accumulators.h"

// The two accumulators as they stand after the terms of a row.
struct series_binary64_row {
    binary64_accumulator wide;
    ordinary_tracker ordinary;
};

// The terms 1, 2, ... of the harmonic or alternating harmonic series (by
// sumerr's rule, series_terms.h) through binary64_accumulator and
// ordinary_tracker, read off at increasing term counts. With shortcuts, the
// runs of equal terms from 2^24 on are taken whole where provably the same,
// and the ordinary sum's record stops once no later term can change it;
// term_by_term, every term is written and goes through every accumulator.
// The same bits.
class series_binary64_sums {
public:
    explicit series_binary64_sums(bool alternating, evaluation how = evaluation::shortcuts);

    // Sums on to term `last` (terms so far < last <= 10^9) and gives what the
    // accumulators hold there.
    series_binary64_row advance_to(std::int64_t last);

private:
    void terms_below_runs(std::int32_t from, std::int32_t to);
    void runs_from(std::int32_t from, std::int32_t to);
    void track_ordinary(binary32 term, std::int32_t i);

    bool alternating_;
    evaluation how_;
    std::int64_t taken_ = 0;  // terms 1 .. taken_ are in
    binary64_accumulator wide_;
    ordinary_tracker ordinary_;
    // Once no later term can change the ordinary sum, the terms after
    // ordinary_taken_ are counted as absorbed when a row is read.
    bool ordinary_settled_ = false;
    std::int64_t ordinary_taken_ = 0;
};
