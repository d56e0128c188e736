// Kahan's sum of the binary64 series over chunks of terms side by side, each
// chunk from the state predicted for its start, every prediction checked.
#pragma once

#include <cstdint>
#include <vector>

#include "base/processor_features.h"
#include "compare/methods/accumulators.h"
#include "compare/shortcuts/unit_multiples.h"

using binary64_kahan = basic_kahan_accumulator<binary64_arithmetic>;

struct term_chunk {
    std::int64_t first = 0;  // its first term's index
    std::int64_t count = 0;
};

// WHY A CHUNK CAN START FROM A PREDICTED STATE
//
// Kahan's step from (s, c) with term t is y = t - c, s' = s + y, c' = (s' -
// s) - y. Where the three are exact (the last two are whenever |s| >= |y|,
// by Dekker's argument; the first where t - c is a binary64 number), s' =
// fl(s + y), c' = s' - (s + y), and s' - c' = (s - c) + t: the quantity F =
// s - c moves by the terms exactly, so over a stretch where every step is so
// F - E (E the exact sum of the terms so far) stays one constant D, and the
// state is s = fl(E + D), c = s - (E + D). The series' terms from a million
// on, with |c| far below their spacing, keep every step so nearly always (a
// step that is not changes D).
// So a chunk's state at its start is predicted from E there and the D of
// the last state known to be right. Each chunk runs the plain steps from
// its predicted start, side by side with the others. Going through the
// chunks in order, a chunk whose predicted start equals the true state
// (known for the first) ran from the true state: its end, by the same steps,
// is the true state at the next chunk's start. Where a prediction is wrong,
// the D of the true state there is taken and the chunks from there run
// again; a state not of the predicted form runs its chunk from itself. So
// every chunk's end is the plain loop's state, whatever was predicted: the
// prediction decides only how much runs side by side.
//
// Modes the argument covers: every mode (a chunk is kept on the plain
// steps' own state; the prediction, a guess, rounds to nearest).
//
// The states at the ends of the chunks (in order, consecutive, the first
// starting after `start`'s terms), given E before each chunk's first term
// (`exact_before`, in units of 2^unit, every term and state a multiple of
// it), on up to `workers` threads.
std::vector<binary64_kahan> kahan_over_chunks(const std::vector<term_chunk>& chunks,
                                              const std::vector<unit_count>& exact_before, int unit,
                                              const binary64_kahan& start, bool alternating,
                                              std::int64_t workers = processors_available());
