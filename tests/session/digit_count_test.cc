#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "session/digit_count.h"

namespace {

TEST(DigitCount, Examples) {
    const struct { std::int32_t i, width; } cases[] = {
        {0, 1}, {9, 1}, {10, 2}, {2, 1}, {99, 2}, {100, 3}, {9999994, 7}, {9999995, 8}, {10000000, 8},
        {-1, 2}, {2147483647, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(digit_count(c.i), c.width) << "i = " << c.i;
}

// Which indices get one position more than their digits is decided by the
// binary32 roundings of the logarithm and of the added 1 just below each
// power of ten. Checked against a long double logarithm rounded to binary32
// (its error is far below any binary32 rounding boundary here).
TEST(DigitCount, ExtraPositionJustBelowPowersOfTen) {
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE("k = " + std::to_string(k));
        const std::int64_t power = static_cast<std::int64_t>(std::pow(10.0L, k));
        for (std::int64_t v = std::max<std::int64_t>(power / 10, power - 3000); v < power; ++v) {
            const float single_v = static_cast<float>(v);  // the logarithm is taken of the rounded index
            const float log = static_cast<float>(std::log10(static_cast<long double>(single_v)));
            const std::int32_t expected = static_cast<std::int32_t>(log + 1.0f);
            ASSERT_GE(expected, k);
            ASSERT_EQ(digit_count(static_cast<std::int32_t>(v)), expected) << "v = " << v;
        }
        EXPECT_EQ(digit_count(static_cast<std::int32_t>(std::min<std::int64_t>(power, 2147483647))), k + 1);
    }
    // The ranges named for these indices.
    EXPECT_EQ(digit_count(9999995), 8);
    EXPECT_EQ(digit_count(99999835), 8);
    EXPECT_EQ(digit_count(99999836), 9);
    EXPECT_EQ(digit_count(999998880), 9);
    EXPECT_EQ(digit_count(999998881), 10);
}

}  // namespace
