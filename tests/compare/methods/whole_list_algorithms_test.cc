// The methods that need every term at once, and SumK for any K, against
// their published algorithms written plainly here over whole vectors in
// every format (a sort by std::stable_sort, the passes one after another),
// and iFastSum against the exact sum rounded once, on lists chosen to be
// hard for it: ties and near ties at every scale, cancellation down to
// zero, subnormals, the generator's ill-conditioned lists, and lists long
// enough for its bins.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/generate/ill_conditioned.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/correctly_rounded_sum.h"
#include "compare/methods/term_orders.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/row_figures.h"
#include "tests/compare/whole_list_references.h"

namespace {

using namespace whole_list_reference;

// Random lists of F's values: exponents over a band of F's range that the
// lists' sums stay well inside, every sign, some exact negations.
template <class F>
std::vector<std::vector<typename F::value>> random_lists(std::uint64_t seed) {
    using V = typename F::value;
    constexpr format_facts t = F::policy.facts();
    std::mt19937_64 rng(seed);
    const int low = std::max(t.min_exponent - t.precision, -60), high = std::min(t.max_exponent - 8, 60);
    std::vector<std::vector<V>> lists;
    for (const std::size_t n : {1, 2, 3, 5, 17, 100, 400}) {
        for (int k = 0; k < 12; ++k) {
            std::vector<V> x;
            const int spread = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(high - low));
            const int top = low + spread;
            for (std::size_t i = 0; i < n; ++i) {
                if (!x.empty() && rng() % 7 == 0) {
                    x.push_back(-x[rng() % x.size()]);
                    continue;
                }
                const double m = 1 + static_cast<double>(rng() >> 11) * 0x1p-53;
                const int e = top - static_cast<int>(rng() % static_cast<std::uint64_t>(spread));
                const double v = std::ldexp(rng() % 2 ? -m : m, e);
                x.push_back(static_cast<V>(round_double_to<F::policy>(v)));
            }
            lists.push_back(x);
        }
    }
    return lists;
}

template <class T>
class EveryFormat : public ::testing::Test {};
TYPED_TEST_SUITE(EveryFormat, every_format);

// SumK streamed for K = 2 .. 12 against the published passes; K = 3 is the
// table's own SumK bit for bit (the sign of a zero too), K = 2 is Sum2: the
// compensated sum's value.
TYPED_TEST(EveryFormat, SumKForEveryKIsThePublishedAlgorithm) {
    using F = typename TypeParam::arithmetic;
    for (const auto& x : random_lists<F>(11)) {
        SCOPED_TRACE(std::to_string(x.size()) + " terms");
        for (int k = 2; k <= sumk_max; ++k) {
            SCOPED_TRACE("K = " + std::to_string(k));
            EXPECT_TRUE(same_value(streamed(basic_sum_k_accumulator<F>(k), x), sum_k<F>(x, k)));
        }
        const auto three = streamed(basic_sum_k_accumulator<F>(3), x);
        const auto table = streamed(basic_sum_k3_accumulator<F>{}, x);
        EXPECT_EQ(bits_of(three), bits_of(table));
        EXPECT_TRUE(same_value(streamed(basic_sum_k_accumulator<F>(2), x), streamed(basic_compensated_accumulator<F>{}, x)));
    }
}

TYPED_TEST(EveryFormat, PriestIsHighamsLoopInDecreasingMagnitude) {
    using F = typename TypeParam::arithmetic;
    using V = typename F::value;
    for (const auto& x : random_lists<F>(12)) {
        SCOPED_TRACE(std::to_string(x.size()) + " terms");
        const std::vector<V> order = in_decreasing_magnitude(std::span<const V>(x));
        EXPECT_EQ(order, by_decreasing_magnitude(x));
        EXPECT_TRUE(same_value(streamed(basic_priest_accumulator<F>{}, order), priest<F>(x)));
    }
}

// iFastSum over x, by its own distillation where the list is short enough
// and through its bins: the exact sum rounded once, both; or, where
// `may_not_cover`, not for the list.
template <class F>
void expect_correctly_rounded(const std::vector<typename F::value>& x, bool may_not_cover = false) {
    using V = typename F::value;
    comparison_row row;
    ASSERT_TRUE(compare_list_in(F::format, std::vector<double>(x.begin(), x.end()), row));
    const double reference = row.of(method::rounded_exact);
    for (const bool by_bins : {false, true}) {
        if (!by_bins && static_cast<std::int64_t>(x.size()) > correctly_rounded_sum<F>::distilled_most) continue;
        const correctly_rounded_outcome<F> sum = correctly_rounded_sum<F>::of(std::span<const V>(x), by_bins);
        if (may_not_cover && !sum.covered) continue;
        ASSERT_TRUE(sum.covered);
        EXPECT_EQ(bits_of(static_cast<double>(sum.value)), bits_of(reference))
            << (by_bins ? "by bins: " : "") << std::hexfloat << static_cast<double>(sum.value) << " against " << reference;
    }
}

// iFastSum on the random lists (bfloat16's beyond its argument aside).
TYPED_TEST(EveryFormat, IFastSumIsTheExactSumRounded) {
    using F = typename TypeParam::arithmetic;
    for (const auto& x : random_lists<F>(13)) {
        SCOPED_TRACE(std::to_string(x.size()) + " terms");
        expect_correctly_rounded<F>(x, F::format == number_format::bf16);
    }
}

// The hard lists, binary32 and binary64: around the halfway points between
// two numbers at every scale, exactly on them (both parities: ties to
// even), a hair above and below by a term far smaller, cancellation to 0,
// -0, subnormals, the top of the range.
template <class V>
std::vector<std::vector<V>> hard_lists() {
    constexpr int p = std::numeric_limits<V>::digits;
    const V tiny = std::numeric_limits<V>::denorm_min();
    std::vector<std::vector<V>> lists;
    for (const int e : {0, 40, -70, std::numeric_limits<V>::min_exponent + p, std::numeric_limits<V>::max_exponent - 3}) {
        const V one = std::ldexp(V{1}, e), half = std::ldexp(V{1}, e - p);
        const V odd = one + 2 * half;  // last bit 1
        for (const V s : {one, odd}) {
            for (const V sign : {V{1}, V{-1}}) {
                const V far = std::ldexp(V{1}, e - 3 * p);
                lists.push_back({sign * s, sign * half});                                   // a tie
                lists.push_back({sign * half, sign * s});                                   // a tie, the other order
                lists.push_back({sign * s, sign * half, far});                              // above or below it
                lists.push_back({sign * s, sign * half, -far});
                lists.push_back({sign * s, sign * half / 2, sign * half / 2, -far, far});   // a tie in pieces
                lists.push_back({far, sign * s, -far, sign * half, far / 1024, -far / 1024});
                lists.push_back({sign * s, -sign * s, far});                                 // all cancels but far
                lists.push_back({sign * s, -sign * s});                                      // exactly 0
                // A tie whose halves the distillation holds as half - d and d:
                // s + (half - d) itself rounds to s, odd or even.
                const V d = std::ldexp(V{1}, e - 2 * p);
                lists.push_back({sign * s, sign * (half / 2 + d), sign * half / 2, -sign * d});
            }
        }
    }
    lists.push_back({-V{0}, -V{0}, -V{0}});
    lists.push_back({V{0}, -V{0}});
    lists.push_back({tiny, -tiny, tiny, tiny, std::ldexp(V{1}, std::numeric_limits<V>::min_exponent - 1)});
    lists.push_back({std::numeric_limits<V>::max(), -std::numeric_limits<V>::max(), std::numeric_limits<V>::max()});
    // Many tiny errors that add up to a tie: 1 + 2^(p-1) halves of a quarter ulp ... exactly half an ulp.
    std::vector<V> many{1};
    for (int i = 0; i < 64; ++i) many.push_back(std::ldexp(V{1}, -p - 6));
    lists.push_back(many);
    many.push_back(std::ldexp(V{1}, -3 * p));
    lists.push_back(many);
    many.back() = -many.back();
    lists.push_back(many);
    return lists;
}

TEST(CorrectlyRounded, HardListsRoundLikeTheExactSum) {
    for (const auto& x : hard_lists<binary32>()) {
        SCOPED_TRACE(testing::PrintToString(x));
        expect_correctly_rounded<binary32_arithmetic>(x);
    }
    for (const auto& x : hard_lists<double>()) {
        SCOPED_TRACE(testing::PrintToString(x));
        expect_correctly_rounded<binary64_arithmetic>(x);
    }
}

// The generator's ill-conditioned lists, condition 1 to 10^38 and lengths
// from 3 to past binary32's 2^21 - 1 (where the bins take over), in
// binary32 and (the same values) binary64.
TEST(CorrectlyRounded, IllConditionedListsRoundLikeTheExactSum) {
    std::uint64_t seed = 5;
    for (const std::int64_t n : {3, 10, 1000, 50000}) {
        for (double condition = 1; condition <= 1e38; condition *= 1e5) {
            SCOPED_TRACE(std::to_string(n) + " values, condition " + std::to_string(condition));
            const ill_conditioned_list list = generate_ill_conditioned(n, condition, seed++);
            expect_correctly_rounded<binary32_arithmetic>(list.values);
            expect_correctly_rounded<binary64_arithmetic>(std::vector<double>(list.values.begin(), list.values.end()));
        }
    }
    const ill_conditioned_list list = generate_ill_conditioned(2200000, 1e20, 99);
    expect_correctly_rounded<binary32_arithmetic>(list.values);
}

// The 16-bit formats past their direct reach (2^(p-3) - 1 values: 255 and
// 31) go through the bins: binary16's always within the argument (at most
// two of its 30 binades' worth), bfloat16's where its values and their
// carries span at most 15 binades, and otherwise the method is not for the
// list.
TEST(CorrectlyRounded, SixteenBitFormatsThroughTheirBins) {
    std::mt19937_64 rng(21);
    const auto signed_value = [&rng](int exponents, int lowest) {
        const double m = (rng() % 2 ? -1 : 1) * (1 + static_cast<double>(rng() % 1024) / 1024);
        return std::ldexp(m, static_cast<int>(rng() % static_cast<std::uint64_t>(exponents)) + lowest);
    };
    for (const std::size_t n : {256, 1000, 5000}) {
        SCOPED_TRACE(std::to_string(n) + " values");
        std::vector<binary32> half;
        for (std::size_t i = 0; i < n; ++i)
            half.push_back(static_cast<binary32>(round_double_to<binary16_nearest>(signed_value(24, -14))));
        half.push_back(-half[0]);
        expect_correctly_rounded<binary16_arithmetic>(half);
    }
    std::vector<binary32> brain;
    for (int i = 0; i < 64; ++i) brain.push_back(static_cast<binary32>(round_double_to<bfloat16_nearest>(signed_value(3, -2))));
    expect_correctly_rounded<bfloat16_arithmetic>(brain);
    for (int e = -130; e < 120; e += 2) brain.push_back(std::ldexp(1.0f, e));
    EXPECT_FALSE(correctly_rounded_sum<bfloat16_arithmetic>::of(std::span<const binary32>(brain)).covered);
}

TEST(TermOrders, DecreasingIsStableAndIncreasingItsReverse) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> x{1, -2, 2, -0.0f, 0, inf, -1, nan, 3, -inf};
    const std::vector<float> decreasing = in_decreasing_magnitude(std::span<const float>(x));
    const std::vector<float> expected{nan, inf, -inf, 3, -2, 2, 1, -1, -0.0f, 0};
    ASSERT_EQ(decreasing.size(), expected.size());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(bits_of(decreasing[i]), bits_of(expected[i])) << i;
    std::vector<float> increasing = in_increasing_magnitude(std::span<const float>(x));
    std::reverse(increasing.begin(), increasing.end());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(bits_of(increasing[i]), bits_of(expected[i])) << i;
}

// Fisher-Yates from the last place down with the seed's own numbers:
// written here on std::mt19937_64 and the rejection rule seeded_random
// documents. The same seed, the same order; another, another.
TEST(TermOrders, PermutationIsFisherYatesOnTheSeed) {
    std::vector<double> x(1000);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
    for (const std::uint64_t seed : {0ull, 1ull, 20270127ull, ~0ull})
        EXPECT_EQ(permuted(std::span<const double>(x), seed), fisher_yates(x, seed)) << seed;
    EXPECT_NE(permuted(std::span<const double>(x), 1), permuted(std::span<const double>(x), 2));
}

}  // namespace
