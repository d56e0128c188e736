// The summation methods the comparison shows, one name each. What each is
// (its key, label, bound, look) is its descriptor in compare/rows/method_table.h,
// in this order; its algorithm is compare/rows/method_algorithms.h.
#pragma once

#include <cstddef>
#include <cstdint>

enum class method : std::size_t {
    ordinary,       // left to right in the format (SUMA_obisnuita)
    compensated,    // error-free additions with a correction in the format (SUMA_EF)
    kahan,          // Kahan's compensated summation as first published
    neumaier,       // Neumaier's improvement of it (Kahan-Babuska)
    pairwise,       // pairwise, with blocks of 8 accumulators up to 128 terms
    sum_k3,         // SumK with K = 3 (Ogita, Rump and Oishi)
    wider,          // accumulated in the next wider format, rounded to the format at the end
    // The orders real software adds in, summed and shown only when asked for:
    numpy,          // np.sum's order: chunks of 8192 by the pairwise tree, their sums one by one
    lanes4,         // 4 strided accumulators joined by halving (a vectorised loop)
    lanes8,         // the same with 8
    lanes16,        // the same with 16
    tree,           // a balanced binary tree over powers of two (a parallel reduction)
    blocked,        // FABsum: blocks of B summed ordinarily, the block sums by Sum2
    rounded_exact,  // the exact sum rounded to the format: the reference (always the last)
};

constexpr std::size_t index_of(method m) { return static_cast<std::size_t>(m); }

// What a method takes besides the terms, the same for every row of a run.
struct method_parameters {
    // blocked: the length B of its blocks (--methods blocked:B). 128 keeps
    // the block sums' compensated sum to under 1% of the additions while the
    // blocks' own error, (B - 1) u S at most, stays far below the ordinary
    // sum's of any long list.
    std::int64_t block = 128;

    constexpr bool operator==(const method_parameters&) const = default;
};

// The block lengths blocked:B takes: from 2 (B = 1 would be the compensated
// sum itself) to 2^30, beyond every series' 10^9 terms (one block: the
// ordinary sum).
inline constexpr std::int64_t block_length_min = 2;
inline constexpr std::int64_t block_length_max = std::int64_t{1} << 30;
