// SumK (K = 3) fed the series' runs of equal terms a batch at a time: the
// same bits as its term loop (sum_k3_accumulator), for a fraction of the
// steps.
#pragma once

#include <cstdint>

#include "base/evaluation.h"
#include "compare/methods/accumulators.h"
#include "engine/series/series_runs.h"

// sum_k3_accumulator (start, add, value, one term at a time) that takes a
// batch of runs at once. With evaluation::term_by_term it is the term loop
// of add, the reference; with shortcuts it gives the same s1, u and r, bit
// for bit, from any state (sum_k3_runs.cc says where the shortcut holds and
// takes the term loop everywhere else).
struct sum_k3_run_accumulator : sum_k3_accumulator {
    evaluation how = evaluation::shortcuts;
    // The terms taken one step of add at a time, either way.
    std::int64_t terms_stepped = 0;

    // Every term of `runs` in order: for run k, count[k] terms of the
    // magnitude magnitude[k], for the alternating series with the sign of
    // their index (+ odd, - even), else +. The indices first[k] ... need
    // only be increasing: the sum never sees them but for the signs.
    void add_runs(const term_runs& runs, bool alternating);

private:
    // The harmonic batch where s1 and u stay and r > 0: r's ordinary sum.
    void third_pass_alone(const term_runs& runs);
    // The term loop over the runs from run `from` on, its first `skip`
    // terms left out.
    void step_runs(const term_runs& runs, int from, std::int64_t skip, bool alternating);
};
