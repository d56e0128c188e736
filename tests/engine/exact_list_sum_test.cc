#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/list_sums.h"

namespace {

bool same_bits(binary128 a, binary128 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

binary32 random_term(std::mt19937_64& rng, int lo_exp, int hi_exp) {
    std::uniform_int_distribution<int> e(lo_exp, hi_exp);
    std::uniform_real_distribution<float> m(1.0f, 2.0f);
    const binary32 v = std::ldexp(m(rng), e(rng));
    return (rng() & 1) ? -v : v;
}

// Where every partial sum fits binary128, the fixed-point path must give the
// sequential rule's bits; lists that use most of the 113 bits are the test.
TEST(ExactListSum, FixedPointEqualsSequential) {
    std::mt19937_64 rng(20261214);
    struct spread { int lo, hi, n; };
    const spread spreads[] = {{-5, 5, 1000}, {-55, 20, 5000}, {-149, -60, 3000}, {-20, 50, 100000}, {0, 0, 7}};
    for (const spread& s : spreads) {
        SCOPED_TRACE("exponents " + std::to_string(s.lo) + ".." + std::to_string(s.hi));
        std::vector<binary32> t(static_cast<std::size_t>(s.n));
        for (binary32& v : t) v = random_term(rng, s.lo, s.hi);
        ASSERT_TRUE(exact_sum_fits_fixed_point(s.n, t.data()));
        EXPECT_TRUE(same_bits(exact_sum_list(s.n, t.data()), exact_sum_list_sequential(s.n, t.data())));
    }
}

// Terms more than 113 binary orders apart make binary128 round: the sequential
// rule decides, not the exact sum.
TEST(ExactListSum, WideSpanTakesSequentialRule) {
    const std::vector<std::vector<binary32>> lists = {
        {1e30f, 1e-30f, -1e30f},
        {1e30f, 1.0f, 1e-10f, -1e30f},
        {3.0e38f, 1.4e-45f},
        {1.0f, std::numeric_limits<binary32>::infinity()},
        {1.0f, std::numeric_limits<binary32>::quiet_NaN()},
    };
    for (const auto& t : lists) {
        const auto n = static_cast<std::int32_t>(t.size());
        EXPECT_FALSE(exact_sum_fits_fixed_point(n, t.data()));
        const binary128 seq = exact_sum_list_sequential(n, t.data());
        const binary128 got = exact_sum_list(n, t.data());
        EXPECT_TRUE(same_bits(got, seq) || (got != got && seq != seq));
    }
    // The first list really rounds: 1e-30 is lost.
    const binary32 t[] = {1e30f, 1e-30f, -1e30f};
    EXPECT_TRUE(exact_sum_list(3, t) == 0);
}

TEST(ExactListSum, SignOfZero) {
    const binary32 all_negative[] = {-0.0f, -0.0f};
    const binary32 mixed[] = {-0.0f, 0.0f};
    const binary32 cancel[] = {-1.5f, 1.5f};
    EXPECT_TRUE(std::signbit(static_cast<double>(exact_sum_list(2, all_negative))));
    EXPECT_FALSE(std::signbit(static_cast<double>(exact_sum_list(2, mixed))));
    EXPECT_FALSE(std::signbit(static_cast<double>(exact_sum_list(2, cancel))));
    for (const binary32* t : {all_negative, mixed, cancel})
        EXPECT_TRUE(same_bits(exact_sum_list(2, t), exact_sum_list_sequential(2, t)));
}

// At the edge of the bound: a span of exactly 113 bits is still exact.
TEST(ExactListSum, BoundIsTight) {
    // 2^40 (e_top 41) and 2^-71 (unit 2^-94), count 2 (2 bits): 41 + 2 + 94 = 137 > 113.
    const binary32 wide[] = {0x1p40f, 0x1p-71f};
    EXPECT_FALSE(exact_sum_fits_fixed_point(2, wide));
    // 1.5 * 2^40 has unit 2^17, e_top 41; 2^-53 has unit 2^-76: 41 + 2 + 76 = 119 > 113,
    // but 2^-47 (unit 2^-70): 41 + 2 + 70 = 113, inside.
    const binary32 edge[] = {0x1.8p40f, 0x1p-47f};
    EXPECT_TRUE(exact_sum_fits_fixed_point(2, edge));
    EXPECT_TRUE(same_bits(exact_sum_list(2, edge), exact_sum_list_sequential(2, edge)));
}

}  // namespace
