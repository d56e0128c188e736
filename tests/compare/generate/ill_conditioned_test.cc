// The generator of ill-conditioned lists: the condition number reached over a
// table of lengths and asked condition numbers, one seed one list, and the
// list's text read back by sumerr's conversion to the same values.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/generate/ill_conditioned.h"
#include "compare/generate_run.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

TEST(IllConditioned, ReachesTheConditionWithinAFactorOfTen) {
    // Every pair of the table is reachable in binary32; the limits lie
    // beyond it (see ShortListsHaveALimit).
    for (const std::int64_t n : {10, 100, 1000, 100000}) {
        for (const double c : {1e2, 1e8, 1e16, 1e30}) {
            for (const std::uint64_t seed : {1u, 2u, 3u}) {
                const ill_conditioned_list list = generate_ill_conditioned(n, c, seed);
                ASSERT_EQ(list.values.size(), static_cast<std::size_t>(n));
                EXPECT_EQ(list.condition, condition_number(list.values));
                EXPECT_GE(list.condition, c / 10) << "n " << n << ", condition " << c << ", seed " << seed;
                EXPECT_LE(list.condition, c * 10) << "n " << n << ", condition " << c << ", seed " << seed;
                for (binary32 v : list.values) ASSERT_TRUE(std::isfinite(v));
            }
        }
    }
}

TEST(IllConditioned, SmallConditionsAndShortLists) {
    // Below 10 the values have one sign (condition 1); a single value too.
    EXPECT_EQ(generate_ill_conditioned(50, 1, 7).condition, 1);
    EXPECT_EQ(generate_ill_conditioned(50, 9.5, 7).condition, 1);
    EXPECT_EQ(generate_ill_conditioned(1, 1e8, 7).condition, 1);
    EXPECT_TRUE(generate_ill_conditioned(0, 1e8, 7).values.empty());
    // Two and three values still reach moderate condition numbers.
    for (const std::int64_t n : {2, 3}) {
        const double reached = generate_ill_conditioned(n, 1e5, 7).condition;
        EXPECT_GE(reached, 1e4) << n;
        EXPECT_LE(reached, 1e6) << n;
    }
}

TEST(IllConditioned, TheLimitsOfBinary32) {
    // Two values of opposite signs differ by at least an ulp of the smaller:
    // their condition number is at most 2^25. The generator gives its
    // closest attempt, below the limit.
    const ill_conditioned_list two = generate_ill_conditioned(2, 1e30, 7);
    EXPECT_LE(two.condition, 0x1p25);
    EXPECT_GT(two.condition, 1e6);
    // Three values reach any condition number asked for (x, -x, a small one),
    // and so does every longer list: also the short ones whose cancelling
    // values must fall more than 23 bits a step (5 values for 1e38 ended
    // near 6e32 while their running sum was left far above the final sum).
    for (const std::int64_t n : {3, 4, 5, 6, 7, 8, 9, 12, 1000}) {
        for (const double c : {1e25, 1e30, 1e35, 1e38}) {
            for (const std::uint64_t seed : {1u, 5u, 7u}) {
                const double reached = generate_ill_conditioned(n, c, seed).condition;
                EXPECT_GE(reached, c / 10) << n << " " << c << " seed " << seed;
                EXPECT_LE(reached, c * 10) << n << " " << c << " seed " << seed;
            }
        }
    }
}

TEST(IllConditioned, OneSeedOneList) {
    const ill_conditioned_list a = generate_ill_conditioned(1000, 1e16, 42);
    const ill_conditioned_list b = generate_ill_conditioned(1000, 1e16, 42);
    const ill_conditioned_list c = generate_ill_conditioned(1000, 1e16, 43);
    EXPECT_EQ(a.values, b.values);
    EXPECT_NE(a.values, c.values);
}

TEST(IllConditioned, TextReadsBackAsTheSameValues) {
    // Values of every size the generator makes, subnormals, and the extremes.
    std::vector<binary32> values = generate_ill_conditioned(2000, 1e30, 11).values;
    for (binary32 v : {0x1p-149f, -0x1.fffffep+127f, 0x1.000002p-126f, 9.99999944e-9f, 16777215.0f, -0.0f})
        values.push_back(v);
    const std::string text = generated_list_text("Ill-conditioned sum", values);
    const std::size_t title_end = text.find('\n');
    EXPECT_EQ(text.substr(title_end + 1, text.find('\n', title_end + 1) - title_end - 1),
              std::to_string(values.size()) + " F");
    std::size_t pos = text.find('\n', title_end + 1) + 1;
    std::size_t k = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(" \n", pos);
        const std::optional<binary32> v = decimal_to_binary32(std::string_view(text).substr(pos, end - pos));
        ASSERT_TRUE(v.has_value());
        ASSERT_LT(k, values.size());
        EXPECT_EQ(std::signbit(*v), std::signbit(values[k]));
        EXPECT_EQ(*v, values[k]) << text.substr(pos, end - pos);
        ++k;
        pos = end + 1;
    }
    EXPECT_EQ(k, values.size());
}

}  // namespace
