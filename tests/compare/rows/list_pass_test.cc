// The methods of a data list on the ordinary sum's shared chain against each
// method on its own: every field of the row, bit for bit, on random lists
// with the values that part the two (zeros of both signs, infinities, NaNs,
// overflow, subnormals, cancellation). And both against the row path of the
// other formats, whose methods come from the method table, run in binary32;
// the sums sumerr forms, from its engine, against the table's own forms.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/method_algorithms.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "engine/binary64_exact_accumulator.h"
#include "engine/list_sums.h"
#include "engine/tracked_compensated_sum.h"
#include "tests/compare/rows/random_lists.h"

namespace {

using namespace random_lists;

template <class T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same_rows(const comparison_row& shared, const comparison_row& own) {
    for (std::size_t m = 0; m < method_count; ++m) EXPECT_TRUE(same_bits(shared.value[m], own.value[m])) << m;
    EXPECT_TRUE(same_bits(shared.exact, own.exact));
    EXPECT_EQ(shared.exact_known, own.exact_known);
    EXPECT_EQ(shared.exact_sum.negative, own.exact_sum.negative);
    EXPECT_EQ(shared.exact_sum.magnitude, own.exact_sum.magnitude);
    EXPECT_TRUE(same_bits(shared.correction, own.correction)) << shared.correction << " " << own.correction;
    EXPECT_TRUE(same_bits(shared.magnitudes, own.magnitudes));
    EXPECT_TRUE(shared.magnitude_sum == own.magnitude_sum);
    EXPECT_TRUE(shared.ordinary_partials == own.ordinary_partials);
    EXPECT_EQ(shared.ordinary_partials_finite, own.ordinary_partials_finite);
    EXPECT_EQ(shared.ordinary_changed, own.ordinary_changed);
    EXPECT_EQ(shared.ordinary_absorbed, own.ordinary_absorbed);
    EXPECT_EQ(shared.correction_changed, own.correction_changed);
    EXPECT_EQ(shared.terms, own.terms);
}

TEST(ListPasses, SharedChainAgainstEachMethodAlone) {
    std::mt19937_64 rng(20261215);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for_each_random_list(rng, false, [](const std::vector<float>& x) {
        const auto count = static_cast<std::int32_t>(x.size());
        expect_same_rows(compare_list(x.data(), count, true, evaluation::shortcuts),
                         compare_list(x.data(), count, true, evaluation::term_by_term));
    });
    // Fixed lists the draws may miss: all -0, a single infinity, NaN first.
    const std::vector<std::vector<float>> fixed = {
        {-0.0f, -0.0f, -0.0f}, {-0.0f, 0.0f}, {inf}, {nan, 1.0f}, {1.0f, -inf, inf}, {big, big}, {big, big, -big, -big},
        {1.0f, 0x1p-24f, 0x1p-24f, 0x1p-24f},
    };
    for (const std::vector<float>& x : fixed) {
        SCOPED_TRACE(::testing::PrintToString(x));
        const auto count = static_cast<std::int32_t>(x.size());
        expect_same_rows(compare_list(x.data(), count, false, evaluation::shortcuts),
                         compare_list(x.data(), count, false, evaluation::term_by_term));
    }
}

// The table's methods in one group (format_methods.h), each in binary32 by
// its algorithm: sumerr's ordinary and compensated sums are those
// algorithms' chains, so every method lands in its place with its value on
// every path. The exact sum is no number with an infinity or a NaN among the
// terms: that path takes finite lists only.
TEST(ListPasses, TheTablesGroupInBinary32AgainstBothPasses) {
    std::mt19937_64 rng(20260329);
    for_each_random_list(rng, true, [](const std::vector<float>& x) {
        comparison_row table_group;
        ASSERT_TRUE(compare_list_in(number_format::fp32, std::vector<double>(x.begin(), x.end()), table_group));
        for (const evaluation pass : {evaluation::shortcuts, evaluation::term_by_term}) {
            expect_same_rows(table_group, compare_list(x.data(), static_cast<std::int32_t>(x.size()), false, pass));
        }
    });
}

// The three sums sumerr forms, taken from its engine (ordinary_sum_list,
// tracked_compensated_sum, exact_sum_list), against the method table's own
// forms of them in binary32: the ordinary and compensated algorithms
// (method_algorithms.h) and the exact sum of the binary64 fixed point that
// every other format's rows round, rounded once to binary128. Bit for bit,
// with where s and c last changed; the exact sum on the finite lists (with
// an infinity or a NaN it is no number of the fixed point). Then whole rows
// of each method on its own, with the two sums from the engine and from the
// table.
TEST(ListPasses, SumerrsSumsFromItsEngineAgainstTheTablesForms) {
    std::mt19937_64 rng(20260412);
    for_each_random_list(rng, false, [](const std::vector<float>& x) {
        const auto count = static_cast<std::int32_t>(x.size());
        algorithm_of<method::ordinary>::in<binary32_arithmetic> ordinary;
        algorithm_of<method::compensated>::in<binary32_arithmetic> compensated;
        binary64_exact_accumulator exact;
        ordinary.start(x[0]);
        compensated.start(x[0]);
        exact.add(x[0]);
        for (std::int32_t i = 1; i < count; ++i) {
            ordinary.add(x[i], i + 1);
            compensated.add(x[i], i + 1);
            exact.add(x[i]);
        }
        EXPECT_TRUE(same_bits(ordinary_sum_list(count, x.data()), ordinary.value()));
        const tracked_compensated_result engine = tracked_compensated_sum(count, x.data());
        EXPECT_TRUE(same_bits(engine.sums.sum, compensated.value()));
        EXPECT_TRUE(same_bits(engine.sums.correction, compensated.correction()));
        EXPECT_EQ(engine.last_s_change, compensated.s_changed);
        EXPECT_EQ(engine.last_c_change, compensated.c_changed);
        if (exact.finite()) {
            EXPECT_TRUE(same_bits(exact_sum_list(count, x.data()), rounded_to_binary128(exact.value(), exact.all_negative_zero())));
        }
        expect_same_rows(compare_list(x.data(), count, true, evaluation::term_by_term, sumerr_sums_from::engine),
                         compare_list(x.data(), count, true, evaluation::term_by_term, sumerr_sums_from::table));
    });
}

}  // namespace
