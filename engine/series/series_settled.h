// The chains of the alternating series once the running sum stays put:
// whole binades of runs taken arithmetically, the correction's moves an
// integer reduction over the significands of the runs.
#pragma once

#include <cstdint>

#include "engine/series/series_chains.h"

// A shortcut of the alternating series from 2^24 on once s stays put, for
// evaluation::shortcuts only (series_pass takes it there; the steps of
// advance_chains are its reference). Carries the chains of the alternating
// series over the whole runs from index i on (2^24 <= i <= last <=
// max_series_index; an i below 2^24 takes nothing) that share i's binade
// and end by `last`, as far as the argument in series_settled.cc holds:
// from a run's first index, with s put for its terms (no later term can
// change s: series_settled.cc) and c normal. Gives the same s, c and last changes as
// advance_chains over those runs. Returns the index after the last term
// taken: i itself when none was.
std::int32_t advance_settled_alternating(chain_state& st, std::int32_t i, std::int32_t last);
