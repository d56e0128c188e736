// Kahan's summation fed a run of equal terms at a time: the same bits as its
// term loop (kahan_accumulator), for a fraction of the steps.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/run_method.h"

// kahan_accumulator (start, add, value, one term at a time) with two ways to
// take `count` terms at once. With run_method::term_by_term both are the term
// loop of add, the reference; with shortcuts they give the same s and c, bit
// for bit, from any state and for any terms (kahan_runs.cc says where the
// shortcuts hold and takes single steps everywhere else).
struct kahan_run_accumulator : kahan_accumulator {
    run_method method = run_method::shortcuts;
    // The terms taken one step of add at a time, by either method.
    std::int64_t terms_stepped = 0;

    // x, count times (count >= 0): a run of the harmonic series.
    void add_run(binary32 x, std::int64_t count);
    // first, -first, first, ...: count terms whose signs alternate (count >=
    // 0): a run of the alternating series.
    void add_alternating_run(binary32 first, std::int64_t count);
};
