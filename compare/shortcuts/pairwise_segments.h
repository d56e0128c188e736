// The pairwise sums of the binary64 series' first n terms, for several n,
// from their subtrees summed side by side.
#pragma once

#include <cstdint>
#include <vector>

#include "base/processor_features.h"

// WHY THE SUBTREES GIVE THE SAME SUM
//
// The pairwise tree of a run of terms depends on the run's length alone
// (pairwise_sum.h): a run longer than 128 splits at half its length rounded
// down to a multiple of 8, and its sum is the rounded sum of its two halves'
// sums. So the tree of the first n terms is, above some level, those splits,
// and below them the trees of the pieces, each the pairwise sum of its own
// run by itself. Each piece of at most `piece` terms is summed by the plain
// tree on its own (side by side with the others), and the pieces' sums are
// added up the splits in the tree's own order: every addition the one the
// tree makes, on the same operands. Threads, not a shortcut: the same sums
// whatever the number of threads.
//
// Modes the argument covers: every mode (the same additions).

// The longest piece summed on its own: long enough that a piece's own tree
// outweighs the cost of handing it to a thread.
inline constexpr std::int64_t binary64_pairwise_piece = std::int64_t{1} << 20;

// On up to `workers` threads, in pieces of at most `piece` terms (at least
// the tree's longest leaf, 128: a shorter piece would split a leaf).
std::vector<double> binary64_series_pairwise_sums(const std::vector<std::int64_t>& counts, bool alternating,
                                                  std::int64_t workers = processors_available(),
                                                  std::int64_t piece = binary64_pairwise_piece);
