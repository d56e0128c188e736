#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/exact_accumulator.h"
#include "engine/exact_fixed_sum.h"
#include "engine/list_sums.h"

namespace {

bool same_bits(binary128 a, binary128 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

binary32 random_term(std::mt19937_64& rng, int lo_exp, int hi_exp) {
    std::uniform_int_distribution<int> e(lo_exp, hi_exp);
    std::uniform_real_distribution<float> m(1.0f, 2.0f);
    const binary32 v = std::ldexp(m(rng), e(rng));
    return (rng() & 1) ? -v : v;
}

// Where every partial sum fits binary128, the exact sum rounded once has the
// sequential rule's bits; lists that use most of the 113 bits are the test.
TEST(ExactListSum, FixedPointEqualsSequential) {
    std::mt19937_64 rng(20261214);
    struct spread { int lo, hi, n; };
    const spread spreads[] = {{-5, 5, 1000}, {-55, 20, 5000}, {-149, -60, 3000}, {-20, 50, 100000}, {0, 0, 7}};
    for (const spread& s : spreads) {
        SCOPED_TRACE("exponents " + std::to_string(s.lo) + ".." + std::to_string(s.hi));
        std::vector<binary32> t(static_cast<std::size_t>(s.n));
        for (binary32& v : t) v = random_term(rng, s.lo, s.hi);
        ASSERT_TRUE(sequential_rule_is_exact(s.n, t.data()));
        EXPECT_TRUE(same_bits(exact_sum_list(s.n, t.data()), exact_sum_list_sequential(s.n, t.data())));
    }
}

binary128 from_halves(std::uint64_t high, std::uint64_t low) {
    const unsigned __int128 b = (static_cast<unsigned __int128>(high) << 64) | low;
    binary128 v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Lists whose terms lie far apart, with the exact sum rounded once to binary128
// by exact rational arithmetic (outside the program) and written as its bits.
TEST(ExactListSum, WideListsAgainstExactRationals) {
    struct hand_case {
        const char* name;
        std::vector<binary32> terms;
        std::uint64_t high, low;  // the expected binary128 bits
    };
    const hand_case cases[] = {
        // The textbook cancellations: the small term survives whole.
        {"1e30 1e-30 -1e30", {1e30f, 1e-30f, -1e30f}, 0x3f9b4484c0000000, 0},
        {"1e20 1e-10 -1e20", {1e20f, 1e-10f, -1e20f}, 0x3fddb7cdfe000000, 0},
        // The whole binary32 range in one sum: 2^-149 is far below half an ulp.
        {"2^127 2^-149", {0x1p127f, 0x1p-149f}, 0x407e000000000000, 0},
        // Ties at 2^112 (ulp 1) go to the even neighbour...
        {"2^112 0.5", {0x1p112f, 0.5f}, 0x406f000000000000, 0},
        {"2^112 1 0.5", {0x1p112f, 1.0f, 0.5f}, 0x406f000000000000, 2},
        // ...but anything beyond the tie, however far below, rounds up: a
        // rounding after each addition would have made 2^112 here.
        {"2^112 0.5 2^-60", {0x1p112f, 0.5f, 0x1p-60f}, 0x406f000000000000, 1},
        {"-2^112 -0.5 2^-60", {-0x1p112f, -0.5f, 0x1p-60f}, 0xc06f000000000000, 0},
        {"2^127 2^14 2^-149", {0x1p127f, 0x1p14f, 0x1p-149f}, 0x407e000000000000, 1},
        {"2^127 2^14", {0x1p127f, 0x1p14f}, 0x407e000000000000, 0},
        // 2^113 - 1/2 rounds up into the next binade.
        {"2^113 - 1/2", {0x1.fffffep112f, 0x1.fffffep88f, 0x1.fffffep64f, 0x1.fffffep40f, 0x1.ffff8p16f},
         0x4070000000000000, 0},
        // The largest and the smallest binary32 values.
        {"3 max", {0x1.fffffep127f, 0x1.fffffep127f, 0x1.fffffep127f}, 0x40807ffffe800000, 0},
        {"3 min", {0x1p-149f, 0x1p-149f, 0x1p-149f}, 0x3f6b800000000000, 0},
        {"1e30 -1e30 1e-30 -1e-30", {1e30f, -1e30f, 1e-30f, -1e-30f}, 0, 0},
    };
    for (const hand_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::int32_t>(c.terms.size());
        EXPECT_TRUE(same_bits(exact_sum_list(n, c.terms.data()), from_halves(c.high, c.low)));
    }
}

// Random lists over the whole binary32 range in which most terms cancel in
// pairs (x and -x, scattered through the list) around a core of terms that
// span at most 113 bits: the exact sum is the core's, which the sequential
// rule gives exactly; the pairs make that rule round.
TEST(ExactListSum, CancellingPairsAcrossTheRange) {
    std::mt19937_64 rng(20261215);
    for (int round = 0; round < 200; ++round) {
        std::vector<binary32> core(1 + rng() % 20);
        const int lo = -140 + static_cast<int>(rng() % 200);
        for (binary32& v : core) v = random_term(rng, lo, lo + 60);
        const auto core_n = static_cast<std::int32_t>(core.size());
        ASSERT_TRUE(sequential_rule_is_exact(core_n, core.data()));
        std::vector<binary32> all = core;
        for (int p = static_cast<int>(rng() % 40); p > 0; --p) {
            const binary32 x = random_term(rng, -149, 127);
            all.push_back(x);
            all.push_back(-x);
        }
        std::shuffle(all.begin(), all.end(), rng);
        const auto n = static_cast<std::int32_t>(all.size());
        const binary128 expected = exact_sum_list_sequential(core_n, core.data());
        const binary128 got = exact_sum_list(n, all.data());
        // A core that cancels to 0 is +0 in the core alone, and +0 in the whole.
        EXPECT_TRUE(same_bits(got, expected)) << "round " << round;
    }
}

// Infinities and NaNs decide the sum as the sequential rule does.
TEST(ExactListSum, NonFiniteTermsTakeSequentialRule) {
    const binary32 inf = std::numeric_limits<binary32>::infinity();
    const std::vector<std::vector<binary32>> lists = {
        {1.0f, inf}, {-inf, 1e30f, 1e-30f}, {inf, -inf}, {1.0f, std::numeric_limits<binary32>::quiet_NaN()}};
    for (const auto& t : lists) {
        const auto n = static_cast<std::int32_t>(t.size());
        const binary128 seq = exact_sum_list_sequential(n, t.data());
        const binary128 got = exact_sum_list(n, t.data());
        EXPECT_TRUE(same_bits(got, seq));
    }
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
    EXPECT_FALSE(sequential_rule_is_exact(2, wide));
    // 1.5 * 2^40 has unit 2^17, e_top 41; 2^-53 has unit 2^-76: 41 + 2 + 76 = 119 > 113,
    // but 2^-47 (unit 2^-70): 41 + 2 + 70 = 113, inside.
    const binary32 edge[] = {0x1.8p40f, 0x1p-47f};
    EXPECT_TRUE(sequential_rule_is_exact(2, edge));
    EXPECT_TRUE(same_bits(exact_sum_list(2, edge), exact_sum_list_sequential(2, edge)));
}

}  // namespace

namespace {

exact_fixed_sum fixed_of(const std::vector<binary32>& t) {
    exact_accumulator a;
    a.add(t.data(), static_cast<std::int64_t>(t.size()));
    return a.value();
}

std::uint32_t bits32(binary32 v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The exact sum rounded straight to binary32, not through binary128: a
// rounding to binary128 first would lose the bits that break a binary32 tie.
TEST(ExactFixedSum, RoundsOnceToBinary32) {
    struct rounding_case {
        const char* name;
        std::vector<binary32> terms;
        binary32 expected;
    };
    const binary32 inf = std::numeric_limits<binary32>::infinity();
    const rounding_case cases[] = {
        {"above the tie by 2^-140", {1.0f, 0x1p-24f, 0x1p-140f}, 0x1.000002p0f},
        {"below the tie by 2^-140", {1.0f, 0x1p-24f, -0x1p-140f}, 1.0f},
        {"tie to even, down", {1.0f, 0x1p-24f}, 1.0f},
        {"tie to even, up", {0x1.000002p0f, 0x1p-24f}, 0x1.000004p0f},
        {"negative tie", {-0x1.000002p0f, -0x1p-24f}, -0x1.000004p0f},
        {"subnormal result", {0x1p-126f, -0x1p-149f}, 0x1.fffffcp-127f},
        {"smallest subnormals", {0x1p-149f, 0x1p-149f}, 0x1p-148f},
        {"the largest binary32 twice", {0x1.fffffep127f, 0x1.fffffep127f}, inf},
        {"just below the overflow tie", {0x1.fffffep127f, 0x1.fffffcp102f}, 0x1.fffffep127f},
        {"at the overflow tie", {0x1.fffffep127f, 0x1p103f}, inf},
        {"cancellation to zero", {1e30f, -1e30f}, 0.0f},
    };
    for (const rounding_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bits32(rounded_to_binary32(fixed_of(c.terms))), bits32(c.expected));
    }
}

TEST(ExactFixedSum, DifferencesAndConversions) {
    // 1e30 + 1e-30 against 1e30: exactly 1e-30 (as binary32 values).
    const exact_fixed_sum a = fixed_of({1e30f, 1e-30f});
    const exact_fixed_sum d = difference(a, fixed_sum_of(1e30f));
    EXPECT_EQ(to_binary64(d), static_cast<double>(1e-30f));
    EXPECT_EQ(to_binary64(difference(fixed_sum_of(1e30f), a)), -static_cast<double>(1e-30f));
    EXPECT_TRUE(difference(a, a).is_zero());
    EXPECT_FALSE(difference(a, a).negative);
    // Scaled: the difference in units of 2^-100.
    EXPECT_EQ(to_binary64(d, 100), std::ldexp(static_cast<double>(1e-30f), 100));
    // A binary128 value of whole units of 2^-149 converts; a finer one does not.
    exact_fixed_sum from128;
    ASSERT_TRUE(fixed_sum_of(static_cast<binary128>(1e10f) + static_cast<binary128>(1e-10f), from128));
    EXPECT_EQ(from128.magnitude, fixed_of({1e10f, 1e-10f}).magnitude);
    ASSERT_TRUE(fixed_sum_of(-static_cast<binary128>(0x1p-149f), from128));
    EXPECT_TRUE(from128.negative);
    EXPECT_EQ(from128.magnitude[0], 1u);
    EXPECT_FALSE(fixed_sum_of(static_cast<binary128>(0x1p-149) / 2, from128));
    // binary64 rounding of the sum itself: 1 + 2^-53 + 2^-140 rounds up.
    EXPECT_EQ(to_binary64(fixed_of({1.0f, 0x1p-53f, 0x1p-140f})), 1.0 + 0x1p-52);
    EXPECT_EQ(to_binary64(fixed_of({1.0f, 0x1p-53f})), 1.0);
}

}  // namespace
