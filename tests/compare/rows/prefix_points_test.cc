// Where --prefixes puts a list's rows: the powers of ten below the count and
// the count itself, or N evenly spaced counts, floor(j count / N).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/prefix_points.h"

namespace {

using counts = std::vector<std::int64_t>;

TEST(PrefixPoints, EdgesOfBothRules) {
    const struct {
        std::int64_t count, points;
        counts ends;
    } cases[] = {
        // The powers of ten, then the end once.
        {0, 0, {0}},
        {1, 0, {1}},
        {9, 0, {9}},
        {10, 0, {10}},
        {11, 0, {10, 11}},
        {100, 0, {10, 100}},
        {101, 0, {10, 100, 101}},
        {1000001, 0, {10, 100, 1000, 10000, 100000, 1000000, 1000001}},
        {10000000, 0, {10, 100, 1000, 10000, 100000, 1000000, 10000000}},
        // N evenly spaced, the last at the end.
        {1, 1, {1}},
        {12, 1, {12}},
        {5, 5, {1, 2, 3, 4, 5}},
        {10, 3, {3, 6, 10}},
        {7, 2, {3, 7}},
        {11, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},
        {101, 4, {25, 50, 75, 101}},
        // 1000 j / 1000 in 128 bits for a count near the top of int64.
        {INT64_MAX, 2, {INT64_MAX / 2, INT64_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " values, " + std::to_string(c.points) + " points");
        EXPECT_EQ(prefix_ends(c.count, c.points), c.ends);
    }
}

// For every count up to 300 and every N up to it: N counts, rising strictly,
// the last the count, each gap floor(count / N) or one more, and each
// count the largest k with k N <= j count.
TEST(PrefixPoints, EvenlySpacedEveryCountAndN) {
    for (std::int64_t count = 1; count <= 300; ++count) {
        for (std::int64_t points = 1; points <= count; ++points) {
            const counts ends = prefix_ends(count, points);
            ASSERT_EQ(static_cast<std::int64_t>(ends.size()), points) << count;
            ASSERT_EQ(ends.back(), count);
            std::int64_t before = 0;
            for (std::int64_t j = 1; j <= points; ++j) {
                const std::int64_t k = ends[static_cast<std::size_t>(j - 1)];
                ASSERT_TRUE(k * points <= j * count && (k + 1) * points > j * count) << count << " " << points;
                const std::int64_t gap = k - before;
                ASSERT_TRUE(gap == count / points || gap == count / points + 1) << count << " " << points << " " << j;
                before = k;
            }
        }
    }
    EXPECT_EQ(prefix_ends(prefix_points_max, prefix_points_max).size(), static_cast<std::size_t>(prefix_points_max));
}

}  // namespace
