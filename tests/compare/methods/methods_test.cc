// Every summation method of the comparison against a computation of its own
// here, on small lists chosen so that the methods part ways: cancellation, a
// sum that stalls, ties, subnormals, infinities and NaN. The reference sums
// are written from the published algorithms, over whole vectors (not
// streamed), and the exact sum is a sequential binary128 sum.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/method_table.h"
#include "compare/output/number_text.h"
#include "compare/output/table.h"
#include "compare/methods/lanes_sum.h"
#include "compare/methods/numpy_sum.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/methods/power_tree_sum.h"
#include "compare/figures/ulp_error.h"
#include "engine/exact_accumulator.h"
#include "tests/compare/reference_sums.h"

namespace {

using namespace reference;


const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
const float tiny = std::numeric_limits<float>::denorm_min();
const float two_to_24 = 16777216.0f;
const float half_ulp_of_1 = 0x1p-24f;

struct list_case {
    const char* name;
    list terms;
};

std::vector<list_case> cases() {
    std::vector<list_case> c = {
        {"cancellation", {1e8f, 1.0f, -1e8f}},
        {"cancellation, large first", {1.0e30f, 1.0f, -1.0e30f}},
        {"a term larger than the sum (Kahan loses it)", {1.0f, 1e8f, 1.0f, -1e8f}},
        {"stalls at 2^24", {two_to_24, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {"ties to even", {1.0f, half_ulp_of_1, half_ulp_of_1, half_ulp_of_1}},
        {"ties, odd last bit", {1.0f + 0x1p-23f, half_ulp_of_1, -half_ulp_of_1, half_ulp_of_1}},
        {"subnormals", {tiny, tiny, -3 * tiny, 0x1p-126f, -0x1p-127f, tiny}},
        {"subnormals beside 1", {1.0f, tiny, tiny, -1.0f, tiny}},
        {"one term", {2.5f}},
        {"minus zero", {-0.0f}},
        {"minus zeros", {-0.0f, -0.0f}},
        {"zeros of both signs", {-0.0f, 0.0f}},
        {"infinity", {1.0f, inf, 2.0f}},
        {"infinities of both signs", {inf, 1.0f, -inf}},
        {"overflow", {3.0e38f, 3.0e38f, -3.0e38f}},
        {"NaN", {1.0f, nan, 2.0f}},
    };
    // Longer lists, so that the pairwise tree has inner nodes, blocks and
    // remainders: several sizes around the block limits, random magnitudes.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-20, 20);
    for (int n : {9, 127, 128, 129, 1000, 4099}) {
        list x;
        for (int i = 0; i < n; ++i) x.push_back(std::ldexp(mantissa(rng), exponent(rng)) * (i % 3 == 0 ? -1.0f : 1.0f));
        c.push_back({"random", x});
    }
    return c;
}

// Every method, those summed only when asked for too, with blocks of `block`.
method_choice every_method_with_blocks_of(std::int64_t block) {
    method_choice every;
    every.shown.fill(true);
    every.parameters.block = block;
    return every;
}

TEST(CompareMethods, EachMethodAgainstItsReference) {
    for (const list_case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.terms.size()) + " terms");
        for (const bool threads : {true, false}) {
            SCOPED_TRACE(threads ? "two threads" : "one thread");
            const auto n = static_cast<std::int32_t>(c.terms.size());
            // Blocks of 3 on the short lists, of 128 (the default) on the long ones.
            const std::int64_t block = n < 500 ? 3 : 128;
            const comparison_row row =
                compare_list(c.terms.data(), n, threads, evaluation::shortcuts, sumerr_sums_from::engine,
                             every_method_with_blocks_of(block));
            const binary128 exact = exact_sum(c.terms);
            EXPECT_EQ(row.terms, n);
            EXPECT_TRUE((row.exact != row.exact && exact != exact) || memcmp(&row.exact, &exact, sizeof exact) == 0)
                << exact_text(row.exact) << " against " << exact_text(exact);
            float correction = 0.0f;
            EXPECT_TRUE(same_result(ordinary_sum(c.terms), row.of(method::ordinary)));
            EXPECT_TRUE(same_result(compensated_sum(c.terms, correction), row.of(method::compensated)));
            EXPECT_TRUE(same_result(correction, row.correction));
            EXPECT_TRUE(same_result(kahan_sum(c.terms), row.of(method::kahan)));
            EXPECT_TRUE(same_result(neumaier_sum(c.terms), row.of(method::neumaier)));
            EXPECT_TRUE(same_result(pairwise_recursive(c.terms.data(), n), row.of(method::pairwise)));
            EXPECT_TRUE(same_result(sum_k3(c.terms), row.of(method::sum_k3), true));
            EXPECT_TRUE(same_result(binary64_sum(c.terms), row.of(method::wider)));
            EXPECT_TRUE(same_result(reference::numpy_sum(c.terms), row.of(method::numpy)));
            EXPECT_TRUE(same_result(lanes_sum(c.terms, 4), row.of(method::lanes4)));
            EXPECT_TRUE(same_result(lanes_sum(c.terms, 8), row.of(method::lanes8)));
            EXPECT_TRUE(same_result(lanes_sum(c.terms, 16), row.of(method::lanes16)));
            EXPECT_TRUE(same_result(power_tree_sum(c.terms.data(), c.terms.size()), row.of(method::tree)));
            EXPECT_TRUE(same_result(blocked_sum(c.terms, static_cast<std::size_t>(block)), row.of(method::blocked)));
            EXPECT_TRUE(same_result(static_cast<float>(exact), row.of(method::rounded_exact)));
            // S, the exact sum of the magnitudes rounded once, against the
            // engine's binary32 accumulator over them (a binary64 running
            // sum would round at every step); inf or NaN as the arithmetic
            // gives them where a term is no number.
            list magnitudes;
            for (float v : c.terms) magnitudes.push_back(std::fabs(v));
            exact_accumulator magnitude_sum;
            magnitude_sum.add(magnitudes.data(), n);
            double running = 0;
            for (float v : magnitudes) running += static_cast<double>(v);
            if (magnitude_sum.finite()) {
                EXPECT_EQ(row.magnitudes, to_binary64(magnitude_sum.value()));
            } else {
                EXPECT_TRUE(std::isnan(running) ? std::isnan(row.magnitudes) : row.magnitudes == running);
            }

            // The error of every method, recomputed from the exact sum's
            // exponent: the same number, or both the same non-number.
            for (std::size_t m = 0; m < method_count; ++m) {
                SCOPED_TRACE(method_table[m].key);
                const double expected = static_cast<double>((static_cast<binary128>(row.value[m]) - exact) / ulp_at(exact));
                const double got = error_in_ulps(row.value[m], row.exact);
                if (std::isnan(expected)) {
                    EXPECT_TRUE(std::isnan(got)) << got;
                } else {
                    EXPECT_EQ(got, expected);
                }
            }
        }
    }
}

// What the cases above are for: the methods really part ways on them.
TEST(CompareMethods, TheCasesSeparateTheMethods) {
    const auto row_of = [](const list& x) { return compare_list(x.data(), static_cast<std::int32_t>(x.size()), true); };
    const auto ulps = [](const comparison_row& r, method m) { return error_in_ulps(r.of(m), r.exact); };

    // 1e8 + 1 rounds back to 1e8: the ordinary sum loses the 1, whole ulps
    // of the exact sum 1 (2^23 of them); the error-free methods keep it.
    const comparison_row cancel = row_of({1e8f, 1.0f, -1e8f});
    EXPECT_EQ(ulps(cancel, method::ordinary), -8388608.0);
    EXPECT_EQ(ulps(cancel, method::compensated), 0.0);
    EXPECT_EQ(ulps(cancel, method::neumaier), 0.0);
    EXPECT_EQ(ulps(cancel, method::sum_k3), 0.0);

    // A term larger than the running sum: Kahan's correction is lost with
    // it, Neumaier's is not.
    const comparison_row big = row_of({1.0f, 1e8f, 1.0f, -1e8f});
    EXPECT_EQ(big.of(method::kahan), 0.0f);
    EXPECT_EQ(big.of(method::neumaier), 2.0f);

    // 2^24 + 1 is a tie that rounds back to 2^24: the ordinary sum stops at
    // the first 1, the correction collects them all.
    const comparison_row stall = row_of({two_to_24, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(stall.of(method::ordinary), two_to_24);
    EXPECT_EQ(stall.ordinary_changed, 1);
    EXPECT_EQ(stall.correction_changed, 8);
    EXPECT_EQ(stall.of(method::compensated), two_to_24 + 8.0f);

    // Infinities and NaN are shown as such.
    const comparison_row with_nan = row_of({1.0f, nan, 2.0f});
    EXPECT_EQ(binary32_text(with_nan.of(method::ordinary)), "nan");
    EXPECT_EQ(ulps_text(error_in_ulps(with_nan.of(method::ordinary), with_nan.exact), true), "nan");
    const comparison_row with_inf = row_of({1.0f, inf, 2.0f});
    EXPECT_EQ(binary32_text(with_inf.of(method::ordinary)), "inf");
    EXPECT_EQ(exact_text(with_inf.exact), "inf");
    const comparison_row overflow = row_of({3.0e38f, 3.0e38f, -3.0e38f});
    EXPECT_EQ(binary32_text(overflow.of(method::ordinary)), "inf");
    EXPECT_EQ(ulps_text(error_in_ulps(overflow.of(method::ordinary), overflow.exact), true), "+inf");
    EXPECT_EQ(binary32_text(overflow.of(method::wider)), "3.00000001e+38");
}

// A zero sum of SumK takes its sign as the exact sum rounded has it: -0 only
// when every term is -0 (the published algorithm, from +0, gives +0 there).
TEST(CompareMethods, SumKZeroTakesTheExactSumsSign) {
    const std::vector<double> lists[] = {{-0.0}, {-0.0, -0.0, -0.0}, {-0.0, 0.0}, {0.0}, {1.0, -1.0}, {-1.0, 1.0, -0.0}};
    for (const std::vector<double>& x : lists) {
        SCOPED_TRACE(std::to_string(x.size()) + " terms, the first " + (std::signbit(x[0]) ? "-" : "+") +
                     std::to_string(x[0]));
        const bool negative_zero = std::all_of(x.begin(), x.end(), [](double v) { return v == 0 && std::signbit(v); });
        const list terms(x.begin(), x.end());
        const comparison_row own = compare_list(terms.data(), static_cast<std::int32_t>(terms.size()), false);
        EXPECT_EQ(std::signbit(own.of(method::sum_k3)), negative_zero);
        EXPECT_EQ(std::signbit(own.of(method::rounded_exact)), negative_zero);
        for (const number_format format :
             {number_format::fp16, number_format::bf16, number_format::fp32, number_format::fp64}) {
            SCOPED_TRACE(traits_of(format).name);
            comparison_row row;
            ASSERT_TRUE(compare_list_in(format, x, row));
            EXPECT_EQ(row.of(method::sum_k3), 0.0);
            EXPECT_EQ(std::signbit(row.of(method::sum_k3)), negative_zero);
            EXPECT_EQ(std::signbit(row.of(method::rounded_exact)), negative_zero);
        }
    }
}

TEST(CompareMethods, NoValuesSumToZero) {
    const comparison_row row = compare_list(nullptr, 0, true);
    EXPECT_EQ(row.terms, 0);
    for (std::size_t m = 0; m < method_count; ++m) EXPECT_EQ(bits(row.value[m]), 0u) << method_table[m].key;
    EXPECT_EQ(error_in_ulps(row.value[0], row.exact), 0.0);
    EXPECT_EQ(relative_error(row.value[0], row.exact), 0.0);
}

// The streamed pairwise sum, fed in pieces of any size, against the
// recursion over the whole array.
TEST(PairwiseSum, StreamedInAnyPiecesEqualsTheRecursion) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(70000);
    for (float& v : x) v = value(rng) * std::ldexp(1.0f, static_cast<int>(rng() % 30));
    for (std::int64_t n : {0, 1, 7, 8, 9, 15, 16, 127, 128, 129, 136, 255, 256, 257, 1000, 4096, 65537, 70000}) {
        for (std::int64_t piece : {1, 3, 8, 100, 128, 129, 5000, 70000}) {
            SCOPED_TRACE("n " + std::to_string(n) + ", pieces of " + std::to_string(piece));
            pairwise_sum p(n);
            for (std::int64_t at = 0; at < n; at += piece) p.add(x.data() + at, std::min(piece, n - at));
            ASSERT_TRUE(p.complete());
            const float expected = n == 0 ? 0.0f : pairwise_recursive(x.data(), n);
            EXPECT_TRUE(same_result(expected, p.value()));
        }
    }
}

// The depth the pairwise bound takes, against the tree of the recursion
// above followed with counts in place of values: a sum's count is the most
// rounded additions any of its terms went through; adding to the -0 a short
// run starts from is exact and counts nothing.
int simulated_depth(std::int64_t n) {
    const auto add = [](int a, int b) { return std::max(a, b) + 1; };
    if (n < 8) {
        int res = -1;  // the -0 start
        for (std::int64_t i = 0; i < n; ++i) res = res < 0 ? 0 : add(res, 0);
        return std::max(res, 0);
    }
    if (n <= 128) {
        int r[8] = {};
        std::int64_t i;
        for (i = 8; i < n - (n % 8); i += 8) {
            for (int& acc : r) acc = add(acc, 0);
        }
        int res = add(add(add(r[0], r[1]), add(r[2], r[3])), add(add(r[4], r[5]), add(r[6], r[7])));
        for (; i < n; ++i) res = add(res, 0);
        return res;
    }
    std::int64_t n2 = n / 2;
    n2 -= n2 % 8;
    return add(simulated_depth(n2), simulated_depth(n - n2));
}

TEST(PairwiseSum, RoundingDepthIsTheTreesDepth) {
    for (std::int64_t n = 0; n <= 1100; ++n) ASSERT_EQ(pairwise_sum::rounding_depth(n), simulated_depth(n)) << n;
    for (std::int64_t n : {4095, 4096, 4097, 65537, 100000, 1000000, 9999991}) {
        EXPECT_EQ(pairwise_sum::rounding_depth(n), simulated_depth(n)) << n;
    }
}

// A rounded addition in the simulations below: one more than the deeper
// operand, but none where one operand is the -0 or +0 a sum starts from
// (-1 here), to which the other adds exactly.
std::int64_t added(std::int64_t a, std::int64_t b) { return a < 0 ? b : b < 0 ? a : std::max(a, b) + 1; }

std::int64_t simulated_lanes_depth(std::int64_t n, std::int64_t k) {
    std::vector<std::int64_t> lane(static_cast<std::size_t>(k), -1);
    const std::int64_t full = n - n % k;
    for (std::int64_t i = 0; i < full; ++i) lane[static_cast<std::size_t>(i % k)] = added(lane[static_cast<std::size_t>(i % k)], 0);
    for (std::size_t half = lane.size() / 2; half >= 1; half /= 2)
        for (std::size_t j = 0; j < half; ++j) lane[j] = added(lane[j], lane[j + half]);
    std::int64_t depth = lane[0];
    for (std::int64_t i = full; i < n; ++i) depth = added(depth, 0);
    return std::max<std::int64_t>(depth, 0);
}

std::int64_t simulated_power_tree_depth(std::int64_t n) {
    if (n <= 1) return 0;
    std::int64_t left = 1;
    while (2 * left < n) left *= 2;
    return added(simulated_power_tree_depth(left), simulated_power_tree_depth(n - left));
}

std::int64_t simulated_numpy_depth(std::int64_t n) {
    std::int64_t depth = -1;
    for (std::int64_t k = 0; k < n; k += 8192) depth = added(depth, simulated_depth(std::min<std::int64_t>(8192, n - k)));
    return std::max<std::int64_t>(depth, 0);
}

TEST(OrderSums, RoundingDepthsAreTheTreesDepths) {
    std::vector<std::int64_t> counts;
    for (std::int64_t n = 0; n <= 300; ++n) counts.push_back(n);
    for (const std::int64_t n : {8191, 8192, 8193, 16383, 16384, 16385, 24577, 65536, 100000, 1000000}) counts.push_back(n);
    for (const std::int64_t n : counts) {
        SCOPED_TRACE(n);
        EXPECT_EQ((basic_lanes_sum<binary32_arithmetic, 4>::rounding_depth(n)), simulated_lanes_depth(n, 4));
        EXPECT_EQ((basic_lanes_sum<binary32_arithmetic, 8>::rounding_depth(n)), simulated_lanes_depth(n, 8));
        EXPECT_EQ((basic_lanes_sum<binary32_arithmetic, 16>::rounding_depth(n)), simulated_lanes_depth(n, 16));
        EXPECT_EQ(basic_power_tree_sum<binary32_arithmetic>::rounding_depth(n), simulated_power_tree_depth(n));
        const numpy_depths in_format = numpy_sum::rounding_depths(n);
        EXPECT_EQ(in_format.own, simulated_numpy_depth(n));
        EXPECT_EQ(in_format.wide, 0);
        // binary16: the same additions in binary32, and each chunk's sum
        // rounded to binary16 once for each join it passes (the first's too).
        const numpy_depths half = basic_numpy_sum<binary16_arithmetic>::rounding_depths(n);
        EXPECT_EQ(half.wide, simulated_numpy_depth(n));
        EXPECT_EQ(half.own, (n + 8191) / 8192);
    }
}

// Every bound holds on the cases above where the terms and the sums are
// finite (Kahan's is its first-order term alone: it is left out).
TEST(CompareMethods, ErrorsWithinTheirBounds) {
    for (const list_case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.terms.size()) + " terms");
        const comparison_row row = compare_list(c.terms.data(), static_cast<std::int32_t>(c.terms.size()), false,
                                                evaluation::shortcuts, sumerr_sums_from::engine,
                                                every_method_with_blocks_of(3));
        const row_figures f = figures_of(row);
        if (!row.exact_known || f.overflowed) continue;
        for (std::size_t m = 0; m < method_count; ++m) {
            if (first_order_bound(static_cast<method>(m))) continue;
            SCOPED_TRACE(method_table[m].key);
            EXPECT_LE(std::fabs(f.error[m].ulps), f.bound_ulps[m]);
        }
        EXPECT_LE(f.bound_ulps[index_of(method::ordinary)], f.ordinary_gamma_bound_ulps);
    }
}

// What the ordinary sum shows about itself: terms that left its value as it
// was (a change of the sign of zero is none), where it stopped moving, and
// its running bound, which holds and is recomputed here from its partial sums.
TEST(CompareMethods, OrdinarySumAbsorbedTermsAndRunningBound) {
    struct ordinary_case {
        const char* name;
        list terms;
        std::int64_t absorbed;
        std::int64_t changed;
        const char* movement;  // the table's line, after the label
    };
    const ordinary_case table[] = {
        {"zeros of both signs", {-0.0f, 0.0f}, 1, 1,
         "last changed by term 1 of 2 (stopped moving: the last term left it unchanged)"},
        {"stalls at 2^24", {two_to_24, 1.0f, 1.0f, 1.0f}, 3, 1,
         "last changed by term 1 of 4 (stopped moving: the last 3 terms left it unchanged)"},
        {"a tie lost to even", {1.0f, half_ulp_of_1}, 1, 1,
         "last changed by term 1 of 2 (stopped moving: the last term left it unchanged)"},
        {"absorbed, then moving again", {1.0f, half_ulp_of_1, 1.0f}, 1, 3, "last changed by term 3 of 3"},
        {"NaN stays NaN", {1.0f, nan, 2.0f}, 1, 2,
         "last changed by term 2 of 3 (stopped moving: the last term left it unchanged)"},
    };
    for (const ordinary_case& c : table) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::int32_t>(c.terms.size());
        const comparison_row row = compare_list(c.terms.data(), n, false);
        EXPECT_EQ(row.ordinary_absorbed, c.absorbed);
        EXPECT_EQ(row.ordinary_changed, c.changed);
        comparison whole;
        whole.n = n;
        whole.data_file = "list";
        whole.rows = {row};
        EXPECT_NE(comparison_table(whole).find(std::string("ordinary sum                ") + c.movement + "\n"),
                  std::string::npos)
            << comparison_table(whole);
    }
    for (const list_case& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.terms.size()) + " terms");
        const comparison_row row = compare_list(c.terms.data(), static_cast<std::int32_t>(c.terms.size()), false);
        const row_figures f = figures_of(row);
        if (!row.exact_known || f.overflowed) continue;
        binary128 partials = 0;
        float s = c.terms[0];
        for (std::size_t i = 1; i < c.terms.size(); ++i) {
            s += c.terms[i];
            partials += static_cast<binary128>(std::fabs(s));
        }
        const double bound = static_cast<double>(0x1p-24Q * partials / ulp_at(row.exact));
        EXPECT_NEAR(f.ordinary_running_bound_ulps, bound, 1e-9 * bound);
        EXPECT_LE(std::fabs(f.error[index_of(method::ordinary)].ulps), f.ordinary_running_bound_ulps);
    }
}

TEST(UlpError, SpacingAtTheBoundaries) {
    struct spacing_case {
        binary128 at;
        binary128 ulp;
    };
    const spacing_case spacing[] = {
        {1.0Q, 0x1p-23Q},
        {-1.0Q, 0x1p-23Q},
        {1.0Q - 0x1p-100Q, 0x1p-24Q},  // just below a power of two: the smaller spacing
        {1.5Q, 0x1p-23Q},
        {0x1p-126Q, 0x1p-149Q},
        {0x1p-127Q, 0x1p-149Q},
        {0x1p-149Q, 0x1p-149Q},
        {0, 0x1p-149Q},
        {0x1p-16400Q, 0x1p-149Q},  // a binary128 subnormal
        {0x1p200Q, 0x1p177Q},      // beyond binary32, still exact
    };
    for (const spacing_case& c : spacing) {
        SCOPED_TRACE(exact_text(c.at));
        EXPECT_TRUE(ulp_of(c.at) == c.ulp) << exact_text(ulp_of(c.at));
    }
    EXPECT_TRUE(std::isinf(static_cast<double>(ulp_of(static_cast<binary128>(inf)))));
    EXPECT_TRUE(std::isnan(static_cast<double>(ulp_of(static_cast<binary128>(nan)))));
    EXPECT_EQ(error_in_ulps(1.0f, 1.0Q + 0x1p-25Q), -0.25);
    EXPECT_EQ(relative_error(1.0f, 0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(relative_error(0.0f, 0), 0.0);
    EXPECT_EQ(relative_error(3.0f, 4), -0.25);
}

TEST(NumberText, NonNumbersAndSignedErrors) {
    EXPECT_EQ(binary32_text(-nan), "nan");
    EXPECT_EQ(binary32_text(-inf), "-inf");
    EXPECT_EQ(binary32_text(0.1f), "0.100000001");
    EXPECT_EQ(exact_text(-static_cast<binary128>(nan)), "nan");
    EXPECT_EQ(exact_text(static_cast<binary128>(-inf)), "-inf");
    EXPECT_EQ(exact_text(2.92896828055381774902Q), "2.9289682805538177");
    EXPECT_EQ(ulps_text(0.75, true), "+0.8");
    EXPECT_EQ(ulps_text(-1884403.14, true), "-1884403.1");
    EXPECT_EQ(ulps_text(2.5e12, true), "+2.5e+12");
    EXPECT_EQ(ulps_text(2.5e12, false), "2.5e+12");
    EXPECT_EQ(ulps_text(std::numeric_limits<double>::infinity(), true), "+inf");
}

}  // namespace
