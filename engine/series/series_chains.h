// The two binary32 chains of the series tables, the running sum and the
// correction of the compensated sum, carried over runs of equal term
// magnitude with fewer operations than terms.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "engine/series/series_chain_limits.h"
#include "engine/series/series_runs.h"

// The state after the terms 1..i of a series. In series mode the ordinary
// sum and the compensated sum's running sum are one chain: both start at +0
// and add each term in turn (the compensated sum's own start, s = term 1, is
// the chain's first step: +0 + term 1 is term 1 exactly, with error +0).
struct chain_state {
    binary32 s = 0.0f;  // running sum, also the ordinary sum
    binary32 c = 0.0f;  // correction: the sum of the steps' rounding errors
    // The last index whose term changed s, and whose error changed c (0: none).
    std::int32_t last_s_change = 0;
    std::int32_t last_c_change = 0;
    // No later term can change s or c (see advance_chains).
    bool settled = false;
    // How the terms were taken, for the tests and the measurements.
    std::int64_t runs_in_frames = 0;   // runs taken whole, in integer frames
    std::int64_t terms_stepped = 0;    // terms taken one binary32 step at a time
    std::int64_t terms_pipelined = 0;  // terms taken by pipeline_series_terms (series.h)
};

// Whether `runs` lies in the domain of advance_chains' shortcuts: every
// magnitude in [2^-30, 1] and none above the one before it, every count from
// 1 to longest_run.
bool runs_in_chains_domain(const term_runs& runs);

// Carries the chains over the terms of `runs`, which must continue the terms
// already taken, in increasing order of index (so of non-increasing
// magnitude): with shortcuts, runs in the domain above. Either way gives the
// same bits: for each term t (= magnitude, with the sign of the alternating
// series: + for odd indices), (x, y) = two_sum(s, t); c = c + y; s = x;
// with term_by_term that is what it does, term by term, for any runs. The
// shortcuts take whole runs where provably exact, binary32 steps elsewhere,
// with 8-lane AVX2 code where the processor has it, unless allow_wide_lanes
// is false.
void advance_chains(chain_state& st, const term_runs& runs, bool alternating, evaluation how,
                    bool allow_wide_lanes = true);
