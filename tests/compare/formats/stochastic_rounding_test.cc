// The stochastic modes' frequencies on fixed values against their
// probabilities, at a fixed seed: a rounding away from the lower neighbour
// with probability f (the dropped fraction), with R random bits floor(f 2^R)
// / 2^R, either neighbour at 1/2; in every format, for a sum, a quotient,
// the reference's rounding of an exact sum and a decimal read into a
// format. And the draws: the same with the streams taken in any order.
//
// THE TEST: each case rounds one value n = 10^6 times, each rounding with
// the next draw of one stream, and counts the results that went up, k. Under
// the mode's probability p, k is binomial(n, p); the case fails where
// |k - n p| > z sqrt(n p (1 - p)), z = 4.892, the two-sided normal limit of
// alpha = 10^-6 (the binomial with n p (1 - p) >= 10^3 here is normal to
// well within that; n p (1 - p) is 976 for the smallest p, 1/1024). Some
// two dozen cases: a family alpha below 2.5 10^-5. Its power: a probability off by 0.005
// moves the mean by 5000, at least 10 standard deviations (sd <= 500), and
// is found with probability above 1 - 10^-6; off by 0.003 (6 sd), above
// 0.86. Where p is 0 or 1, k must be 0 or n exactly. (The seed is fixed, so
// the outcome is too: the test cannot fail at random, only by a fault.)
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/formats/custom_format.h"
#include "compare/methods/exact_operations.h"
#include "compare/input/decimal_in_format.h"
#include "compare/input_run.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/format_series_terms.h"
#include "compare/rows/row_figures.h"
#include "engine/exact_fixed_sum.h"

namespace {

constexpr std::int64_t draws_per_case = 1000000;
constexpr double z_limit = 4.892;  // alpha = 10^-6, two-sided

void expect_frequency(std::int64_t ups, double p, const std::string& what) {
    SCOPED_TRACE(what);
    const double n = draws_per_case;
    if (p == 0 || p == 1) {
        EXPECT_EQ(ups, p == 0 ? 0 : draws_per_case);
        return;
    }
    const double z = (static_cast<double>(ups) - n * p) / std::sqrt(n * p * (1 - p));
    EXPECT_LT(std::fabs(z), z_limit) << ups << " of " << draws_per_case << " up, p = " << p << ", z = " << z;
}

template <class F>
std::int64_t ups_of_sum(binary32 a, binary32 b, binary32 upper, int bits, std::uint64_t seed) {
    random_draws draws = draw_setup{seed, 0, bits}.stream("case");
    std::int64_t ups = 0;
    for (std::int64_t j = 0; j < draws_per_case; ++j) ups += F::add(a, b, draws) == upper;
    return ups;
}

using binary16_stochastic = arithmetic_in<number_format::fp16, rounding_mode::stochastic>;
using binary16_equal = arithmetic_in<number_format::fp16, rounding_mode::stochastic_equal>;

TEST(StochasticRounding, SumsGoUpWithTheirProbabilities) {
    struct sum_case {
        const char* what;
        binary32 a, b, upper;
        int bits;
        double p;
    };
    const binary32 up_from_one = 1 + 0x1p-10f;  // binary16's next number above 1
    for (const sum_case& c : std::vector<sum_case>{
             // 1 + 5/16 ulp: f = 5/16.
             {"f = 5/16", 1, 5 * 0x1p-14f, up_from_one, 0, 5.0 / 16},
             {"f = 5/16, 4 bits (exactly f)", 1, 5 * 0x1p-14f, up_from_one, 4, 5.0 / 16},
             {"f = 5/16, 2 bits: floor(5/4) / 4", 1, 5 * 0x1p-14f, up_from_one, 2, 0.25},
             {"f = 5/16, 1 bit: never", 1, 5 * 0x1p-14f, up_from_one, 1, 0},
             {"f = 5/16, 64 bits", 1, 5 * 0x1p-14f, up_from_one, 64, 5.0 / 16},
             // 1 - 2^-24, below the power of two: lower 1 - 2^-11, f = 1 - 2^-13.
             {"f = 1 - 2^-13 below 1", 1, -0x1p-24f, 1, 0, 1 - 0x1p-13},
             {"f = 1 - 2^-13, 8 bits: 255/256", 1, -0x1p-24f, 1, 8, 255.0 / 256},
             // A small fraction: 2^-20 on 1, f = 2^-10.
             {"f = 2^-10", 1, 0x1p-20f, up_from_one, 0, 0x1p-10},
             {"f = 2^-10, 9 bits: never", 1, 0x1p-20f, up_from_one, 9, 0},
             // Exact: never up, and no draw.
             {"exact", 1, 0x1p-10f, up_from_one + 0x1p-10f, 0, 0},
         }) {
        expect_frequency(ups_of_sum<binary16_stochastic>(c.a, c.b, c.upper, c.bits, 11), c.p, c.what);
    }
    expect_frequency(ups_of_sum<binary16_equal>(1, 5 * 0x1p-14f, up_from_one, 0, 12), 0.5, "either neighbour");
    expect_frequency(ups_of_sum<binary16_equal>(1, 0x1p-20f, up_from_one, 0, 13), 0.5, "either, f = 2^-10");
    // bfloat16 (ulp 2^-7 at 1): 1 + 3 2^-9, f = 3/4; negative values go up in magnitude.
    using bfloat16_stochastic = arithmetic_in<number_format::bf16, rounding_mode::stochastic>;
    expect_frequency(ups_of_sum<bfloat16_stochastic>(-1, -3 * 0x1p-9f, -1 - 0x1p-7f, 0, 14), 0.75, "bfloat16 f = 3/4");
    // binary32 (ulp 2^-23 at 1): 1 + 2^-25, f = 1/4.
    using binary32_stochastic = arithmetic_in<number_format::fp32, rounding_mode::stochastic>;
    expect_frequency(ups_of_sum<binary32_stochastic>(1, 0x1p-25f, 1 + 0x1p-23f, 0, 15), 0.25, "binary32 f = 1/4");
}

// The narrower formats: e4m3 at 1 (spacing 2^-3) and at its top, where the
// upper neighbour would be IEEE's 480, its NaN (the overflow of a rounding
// that goes up: exact_rounding.h); e5m2; a custom format held in binary64.
TEST(StochasticRounding, NarrowFormatsGoUpWithTheirProbabilities) {
    using e4m3_stochastic = arithmetic_in<number_format::e4m3, rounding_mode::stochastic>;
    using e4m3_equal = arithmetic_in<number_format::e4m3, rounding_mode::stochastic_equal>;
    using e5m2_stochastic = arithmetic_in<number_format::e5m2, rounding_mode::stochastic>;
    // 1 + 2^-5: f = 1/4; with 2 random bits exactly, with 1 never.
    expect_frequency(ups_of_sum<e4m3_stochastic>(1, 0x1p-5f, 1.125f, 0, 21), 0.25, "e4m3 f = 1/4");
    expect_frequency(ups_of_sum<e4m3_stochastic>(1, 0x1p-5f, 1.125f, 2, 22), 0.25, "e4m3 f = 1/4, 2 bits");
    expect_frequency(ups_of_sum<e4m3_stochastic>(1, 0x1p-5f, 1.125f, 1, 23), 0, "e4m3 f = 1/4, 1 bit: never");
    // 448 + 24 = 472: f = 3/4 of the spacing 32 to the NaN.
    random_draws draws = draw_setup{24, 0, 0}.stream("case");
    std::int64_t nans = 0, others = 0;
    for (std::int64_t j = 0; j < draws_per_case; ++j) {
        const binary32 r = e4m3_stochastic::add(448, 24, draws);
        nans += std::isnan(r);
        others += !std::isnan(r) && r != 448;
    }
    EXPECT_EQ(others, 0);
    expect_frequency(nans, 0.75, "e4m3 448 + 24: NaN at 3/4");
    random_draws equal = draw_setup{25, 0, 0}.stream("case");
    nans = 0;
    for (std::int64_t j = 0; j < draws_per_case; ++j) nans += std::isnan(e4m3_equal::sub(-448, 8, equal));
    expect_frequency(nans, 0.5, "e4m3 -448 - 8, either neighbour: NaN at 1/2");
    // e5m2 at 1 (spacing 2^-2): 1 + 3 2^-5, f = 3/8.
    expect_frequency(ups_of_sum<e5m2_stochastic>(1, 3 * 0x1p-5f, 1.25f, 0, 26), 3.0 / 8, "e5m2 f = 3/8");
    // custom:5,-6,7 (spacing 2^-4 at 1): 1 + 3 2^-7, f = 3/8.
    using custom_stochastic = arithmetic_in<number_format::custom, rounding_mode::stochastic>;
    set_custom_format(parse_custom_format("custom:5,-6,7").facts);
    random_draws custom = draw_setup{27, 0, 0}.stream("case");
    std::int64_t ups = 0;
    for (std::int64_t j = 0; j < draws_per_case; ++j) ups += custom_stochastic::add(1, 3 * 0x1p-7, custom) == 1.0625;
    expect_frequency(ups, 3.0 / 8, "custom:5,-6,7 f = 3/8");
}

TEST(StochasticRounding, Binary64AndTheQuotient) {
    // binary64: 1 + 2^-54 + 2^-60 on a spacing of 2^-52: f = 1/4 + 1/256.
    using F = arithmetic_in<number_format::fp64, rounding_mode::stochastic>;
    random_draws draws = draw_setup{16, 0, 0}.stream("case");
    std::int64_t ups = 0;
    for (std::int64_t j = 0; j < draws_per_case; ++j) ups += F::add(1.0, 0x1p-54 + 0x1p-60, draws) == 1 + 0x1p-52;
    expect_frequency(ups, 0.25 + 1.0 / 256, "binary64 f = 65/256");
    // 1/3 in binary16: lower 1365 2^-12, f = 4096/3 - 1365 = 1/3 exactly.
    random_draws quotient = draw_setup{17, 0, 0}.stream("case");
    ups = 0;
    for (std::int64_t j = 0; j < draws_per_case; ++j)
        ups += binary16_stochastic::reciprocal(3, quotient) == 1366 * 0x1p-12f;
    expect_frequency(ups, 1.0 / 3, "1/3");
}

// The reference, the exact sum rounded once: one of its neighbours, the upper
// one with probability f, trial by trial; a decimal read into binary16 value
// by value (0.1: 1638.4 spacings of 2^-14, f = 0.4).
TEST(StochasticRounding, TheReferenceAndDecimalValues) {
    binary64_fixed_sum sum;
    // 1 + 5 2^-14 as a count of 2^-1074.
    fixed_sum_of(static_cast<binary128>(1) + 5 * static_cast<binary128>(0x1p-14), sum);
    std::int64_t ups = 0;
    for (std::int64_t t = 0; t < draws_per_case; ++t) {
        const draw_setup setup{18, static_cast<std::uint64_t>(t), 0};
        ups += rounded_to_format(sum, {number_format::fp16, rounding_mode::stochastic}, setup, 7) == 1 + 0x1p-10;
    }
    expect_frequency(ups, 5.0 / 16, "the reference, trial by trial");

    const values_format half = values_format_of({number_format::fp16, rounding_mode::stochastic}, {19, 0, 0});
    ups = 0;
    const double upper = 1639 * 0x1p-14;
    for (std::int64_t k = 0; k < draws_per_case; ++k) {
        const std::optional<double> v = finite_in_format("0.1", half, static_cast<std::uint64_t>(k));
        ASSERT_TRUE(v && (*v == upper || *v == 1638 * 0x1p-14));
        ups += *v == upper;
    }
    expect_frequency(ups, 0.4, "0.1 into binary16");
}

// A stream is a function of its key and count alone: the terms of the
// series made in any order, and a stream's words drawn apart, are the same;
// two methods' streams (and two trials') differ.
TEST(StochasticRounding, DrawsDependOnTheirKeyAndCountAlone) {
    using F = binary16_stochastic;
    const draw_setup setup{5, 0, 0};
    const random_draws terms = setup.stream("terms");
    std::vector<binary32> forward, backward(5000);
    for (std::int64_t i = 1; i <= 5000; ++i) forward.push_back(format_series_term<F>(i, false, terms));
    for (std::int64_t i = 5000; i >= 1; --i) backward[static_cast<std::size_t>(i - 1)] = format_series_term<F>(i, false, terms);
    EXPECT_EQ(forward, backward);
    random_draws a = setup.stream("kahan");
    const std::uint64_t third = (a.next(), a.next(), a.next());
    EXPECT_EQ(third, draw_word(a.key, 3));
    EXPECT_EQ(setup.stream("kahan").at(2).next(), third);
    EXPECT_NE(setup.stream("kahan").key, setup.stream("neumaier").key);
    EXPECT_NE(setup.stream("kahan").key, (draw_setup{5, 1, 0}.stream("kahan").key));
    EXPECT_NE(setup.stream("pairwise", 10).key, setup.stream("pairwise", 100).key);
}

}  // namespace
