// The chains of the alternating series once the running sum stays put:
// whole binades of runs taken arithmetically, the correction's moves an
// integer reduction over the significands of the runs.
#pragma once

#include <cstdint>

#include "engine/series_chains.h"

// How the chains of the alternating series go from 2^24 on once s stays
// put: arithmetically over the significands (series_settled.cc), or
// through term_runs and advance_chains, the reference.
enum class settled_method { arithmetic, run_by_run };

// Carries the chains of the alternating series over the whole runs from
// index i on (2^24 <= i <= last <= max_series_index) that share i's binade
// and end by `last`, as far as the argument in series_settled.cc holds:
// from a run's first index, with s put for its terms (no later term can
// change s: series_settled.cc) and c normal. Gives the same s, c and last changes as
// advance_chains over those runs. Returns the index after the last term
// taken: i itself when none was.
std::int32_t advance_settled_alternating(chain_state& st, std::int32_t i, std::int32_t last);
