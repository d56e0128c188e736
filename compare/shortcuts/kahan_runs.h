// Kahan's summation fed a run of equal terms at a time: the same bits as its
// term loop (kahan_accumulator), for a fraction of the steps.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "compare/methods/accumulators.h"
#include "engine/series/series_runs.h"

// kahan_accumulator (start, add, value, one term at a time) with two ways to
// take `count` terms at once. With evaluation::term_by_term both are the term
// loop of add, the reference; with shortcuts they give the same s and c, bit
// for bit, from any state and for any terms (kahan_runs.cc says where the
// shortcuts hold and takes the term loop's steps everywhere else). The
// shortcuts are for terms x > 0 (the harmonic series) and for the
// alternating series' pairs.
struct kahan_run_accumulator : kahan_accumulator {
    evaluation how = evaluation::shortcuts;
    // The terms taken by a step of add (the term loop's), either way.
    std::int64_t terms_stepped = 0;

    // x, count times (count >= 0): a run of the harmonic series.
    void add_run(binary32 x, std::int64_t count);
    // first, -first, first, ...: count terms whose signs alternate (count >=
    // 0): a run of the alternating series.
    void add_alternating_run(binary32 first, std::int64_t count);
    // Every run of `runs` in order, as SumK takes them (sum_k3_runs.h): for
    // run k, count[k] terms of the magnitude magnitude[k], for the
    // alternating series with the sign of their index (+ odd, - even).
    void add_runs(const term_runs& runs, bool alternating);

private:
    void step(binary32 x);  // add, counted
};
