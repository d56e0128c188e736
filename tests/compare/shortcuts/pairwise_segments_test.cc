// The pairwise trees of the binary64 series from subtrees summed side by
// side against the plain tree over every term, bit for bit: counts of every
// class the splits and pieces meet.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/shortcuts/binary64_series_terms.h"
#include "compare/shortcuts/pairwise_segments.h"

namespace {

double plain_tree(std::int64_t n, bool alternating) {
    basic_pairwise_sum<binary64_arithmetic> tree(n);
    for_binary64_series_blocks(1, n, alternating,
                               [&tree](const double* terms, std::int64_t, std::int32_t count) { tree.add(terms, count); });
    return tree.value();
}

TEST(PairwiseSegments, AsThePlainTree) {
    // Below a piece, at it, just above it, and several pieces deep with
    // halves that are not pieces' multiples.
    const std::vector<std::int64_t> counts{1, 7, 8, 129, 1000, 1 << 20, (1 << 20) + 1, (1 << 20) + 8,
                                           3 * (1 << 20) + 17, 5000011};
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        const std::vector<double> fast = binary64_series_pairwise_sums(counts, alternating);
        ASSERT_EQ(fast.size(), counts.size());
        for (std::size_t j = 0; j < counts.size(); ++j)
            EXPECT_EQ(bits_of(fast[j]), bits_of(plain_tree(counts[j], alternating))) << counts[j] << " terms";
    }
}

// Pieces as short as the tree's leaves allow and of odd lengths: many joins
// above them, each the tree's own addition; on one thread and on two.
TEST(PairwiseSegments, ShortPiecesAsThePlainTree) {
    const std::vector<std::int64_t> counts{0, 127, 128, 129, 257, 1000, 4099, 65537};
    for (const std::int64_t piece : {std::int64_t{128}, std::int64_t{136}, std::int64_t{1001}}) {
        for (const std::int64_t workers : {std::int64_t{1}, std::int64_t{2}}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + ", " + std::to_string(workers) + " threads");
            const std::vector<double> fast = binary64_series_pairwise_sums(counts, true, workers, piece);
            for (std::size_t j = 0; j < counts.size(); ++j)
                EXPECT_EQ(bits_of(fast[j]), bits_of(plain_tree(counts[j], true))) << counts[j] << " terms";
        }
    }
}

}  // namespace
