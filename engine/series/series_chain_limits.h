// The bounds of the series chains' shortcuts (series_chains.cc): how far one
// term may move a sum in its integer frame, and the longest run they take.
#pragma once

#include <cstdint>
#include <limits>

// The largest move, in spacings of a frame, that one term may make there
// and still be taken by the shortcuts (series_moves.h): a larger one goes to
// the binary32 steps.
inline constexpr std::int32_t largest_frame_move = std::int32_t{1} << 22;

// The longest run advance_chains takes: its shortcuts form a harmonic run's
// move, its count times a term's move K (|K| <= largest_frame_move), in int32
// before they check it, so count * largest_frame_move must stay within int32.
// That is 511 terms; the series' own runs have at most 97 (series_runs.h).
inline constexpr std::int32_t longest_run = std::numeric_limits<std::int32_t>::max() / largest_frame_move;
