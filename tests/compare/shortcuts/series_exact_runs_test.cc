// The exact sums of a series' terms by runs: against every term added alone
// (the plain path), and against the exact sums of the rows to 10^9.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/decade.h"
#include "compare/rows/series_comparison.h"
#include "compare/shortcuts/series_exact_runs.h"

namespace {

template <class F>
void runs_as_terms(bool alternating) {
    SCOPED_TRACE(alternating ? "alternating" : "harmonic");
    const std::vector<std::int64_t> ends{1, 2, 3, 2047, 2048, 2049, 16777215, 16777216, 16777219, 20000001};
    const auto quick = series_exact_sums<F>(alternating, ends, evaluation::shortcuts);
    const auto plain = series_exact_sums<F>(alternating, ends, evaluation::term_by_term);
    for (std::size_t j = 0; j < ends.size(); ++j) {
        SCOPED_TRACE(ends[j]);
        EXPECT_EQ(quick[j].sum.value(), plain[j].sum.value());
        EXPECT_EQ(quick[j].magnitudes.value(), plain[j].magnitudes.value());
    }
}

TEST(SeriesExactRuns, RunsAsEveryTermAlone) {
    for (const bool alternating : {false, true}) {
        runs_as_terms<binary32_arithmetic>(alternating);
        runs_as_terms<bfloat16_arithmetic>(alternating);
    }
}

// binary32's rows (sumerr's own exact sums) at every decade to 10^9.
TEST(SeriesExactRuns, TheRowsExactSums) {
    std::vector<std::int64_t> ends;
    for (int k = 1; k <= 9; ++k) ends.push_back(decade_end(k));
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        const auto rows = compare_series(9, alternating);
        const auto sums = series_exact_sums<binary32_arithmetic>(alternating, ends, evaluation::shortcuts);
        for (std::size_t k = 0; k < ends.size(); ++k) {
            SCOPED_TRACE(ends[k]);
            EXPECT_EQ(sums[k].sum.value(), rows[k].exact_sum);
            EXPECT_EQ(sums[k].magnitudes.value(), rows[k].magnitude_sum);
        }
    }
}

}  // namespace
