// The trials of a stochastic comparison: the same rows whatever the number
// of workers that share them out; trial t's rows those of one comparison
// drawn as trial t; the data (a series' terms, and so the exact sum) alike
// in every trial; one trial the comparison without trials.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/formats/random_draws.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/trials.h"
#include "tests/compare/rows/same_rows.h"

namespace {

constexpr arithmetic_policy bfloat16_stochastic{number_format::bf16, rounding_mode::stochastic};

// A list of bfloat16 numbers (held in binary64): i / 64, i = 1 .. 2000.
std::vector<double> bfloat16_list() {
    std::vector<double> v;
    for (int i = 1; i <= 2000; ++i) v.push_back((i % 256 + 1) / 64.0);
    return v;
}

struct trial_case {
    const char* name;
    trial_computation rows_of;
};

std::vector<trial_case> cases() {
    static const std::vector<double> list = bfloat16_list();
    return {
        {"a series", [](const draw_setup& setup, bool, const progress_report& progress) {
             return compare_series_in(bfloat16_stochastic, setup, 4, false, progress);
         }},
        {"a list's prefixes", [](const draw_setup& setup, bool use_threads, const progress_report&) {
             std::vector<comparison_row> rows;
             const std::int64_t ends[] = {10, 500, 2000};
             EXPECT_TRUE(compare_list_prefixes_in(bfloat16_stochastic, list.data(), ends, rows, setup, use_threads));
             return rows;
         }},
    };
}

TEST(Trials, TheSameRowsOnAnyNumberOfWorkers) {
    const draw_setup setup{7, 0, 0};
    for (const trial_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<comparison_row>> one = run_trials(6, setup, c.rows_of, {}, 1);
        for (const std::int64_t workers : {2, 5, 16}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const std::vector<std::vector<comparison_row>> many = run_trials(6, setup, c.rows_of, {}, workers);
            ASSERT_EQ(many.size(), one.size());
            for (std::size_t t = 0; t < one.size(); ++t) expect_same_rows(many[t], one[t]);
        }
    }
}

TEST(Trials, TrialTIsTheComparisonDrawnAsTrialT) {
    const draw_setup setup{7, 0, 8};
    for (const trial_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<comparison_row>> trials = run_trials(4, setup, c.rows_of);
        ASSERT_EQ(trials.size(), 4u);
        bool differ = false;
        for (std::uint64_t t = 0; t < trials.size(); ++t) {
            SCOPED_TRACE("trial " + std::to_string(t));
            draw_setup own = setup;
            own.trial = t;
            expect_same_rows(trials[t], c.rows_of(own, false, {}));
            for (std::size_t k = 0; k < trials[t].size(); ++k) {
                const comparison_row& row = trials[t][k];
                EXPECT_EQ(row.draws, own);
                // The data alike: the same terms, so the same exact sum and magnitudes.
                EXPECT_TRUE(row.exact_sum == trials[0][k].exact_sum);
                EXPECT_TRUE(row.magnitude_sum == trials[0][k].magnitude_sum);
                differ = differ || row.value != trials[0][k].value;
            }
        }
        EXPECT_TRUE(differ) << "every trial drew the same roundings";
    }
}

// A series' stochastic terms are the data: drawn as trial 0's in any trial,
// so trial 5's exact sums are those of trial 0, and of trial 0 of another
// setup only where the seed is the same.
TEST(Trials, TheTermsAreTheSameInEveryTrial) {
    const std::vector<comparison_row> first = compare_series_in(bfloat16_stochastic, {3, 0, 0}, 3, true);
    const std::vector<comparison_row> fifth = compare_series_in(bfloat16_stochastic, {3, 5, 0}, 3, true);
    const std::vector<comparison_row> seeded = compare_series_in(bfloat16_stochastic, {4, 0, 0}, 3, true);
    ASSERT_EQ(first.size(), 3u);
    bool other_terms = false;
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_TRUE(fifth[k].exact_sum == first[k].exact_sum);
        other_terms = other_terms || !(seeded[k].exact_sum == first[k].exact_sum);
    }
    EXPECT_TRUE(other_terms) << "another seed drew the same terms";
}

// One trial is the comparison itself, with no trials' rows; more keep every
// trial's, the comparison's rows trial 0's.
TEST(Trials, OneTrialIsTheComparison) {
    const trial_case c = cases()[0];
    comparison one;
    one.draws = {7, 0, 0};
    compare_trials(one, 1, c.rows_of);
    EXPECT_TRUE(one.trial_rows.empty());
    expect_same_rows(one.rows, c.rows_of(one.draws, true, {}));
    EXPECT_EQ(trial_count_of(one), 1);
    comparison three;
    three.draws = one.draws;
    compare_trials(three, 3, c.rows_of);
    ASSERT_EQ(three.trial_rows.size(), 3u);
    expect_same_rows(three.rows, one.rows);
    expect_same_rows(three.trial_rows[0], one.rows);
    EXPECT_EQ(trial_count_of(three), 3);
}

// The trials' progress, added up over the trials side by side, reaches
// every trial's terms.
TEST(Trials, ProgressAddsTheTrialsUp) {
    std::int64_t most = 0;
    const progress_report report = [&most](std::int32_t, std::int64_t terms) { most = std::max(most, terms); };
    const trial_computation rows_of = [](const draw_setup& setup, bool, const progress_report& progress) {
        std::vector<comparison_row> rows = compare_series_in(bfloat16_stochastic, setup, 6, false, progress);
        return rows;
    };
    run_trials(3, {1, 0, 0}, rows_of, report, 1);
    EXPECT_GT(most, 2000000);
    EXPECT_LE(most, 3000000);
}

}  // namespace
