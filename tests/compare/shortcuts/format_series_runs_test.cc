// The runs of the 16-bit formats' series and the pairwise sums over them:
// each run's end against the denominators of the indices around it, and the
// pairwise tree with its subtrees inside runs summed once against the
// streamed tree over every term.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/shortcuts/format_series_runs.h"
#include "compare/shortcuts/series_pairwise_runs.h"
#include "compare/shortcuts/stretch_runs.h"

namespace {

// Every run from `from` to `to`: its end rounds as its first index does,
// the index after it does not; the runs tile the indices.
template <class F>
void expect_runs_tile(std::int64_t from, std::int64_t to) {
    for (std::int64_t i = from; i <= to;) {
        const std::int64_t last = series_run_last<F>(i);
        const double d = series_denominator<F>(i);
        ASSERT_GE(last, i);
        if (last == std::numeric_limits<std::int64_t>::max()) {
            // An infinity, or (no infinity in the mode) the largest number.
            ASSERT_TRUE(std::isinf(d) || d == 65504) << i;
            ASSERT_EQ(series_denominator<F>(i + 1000000), d);
            return;
        }
        ASSERT_EQ(series_denominator<F>(last), d) << i;
        ASSERT_NE(series_denominator<F>(last + 1), d) << i;
        if (i > from) {
            ASSERT_NE(series_denominator<F>(i - 1), d) << i;
        }
        i = last + 1;
    }
}

TEST(FormatSeriesRuns, RunsTileTheIndices) {
    expect_runs_tile<binary16_arithmetic>(1, 70000);  // single terms, runs, the binade tops, infinity
    expect_runs_tile<bfloat16_arithmetic>(1, 1 << 20);
    // The other deterministic modes: their runs end by bisection; toward
    // zero, down and to odd binary16's i from 65504 on all round to 65504.
    expect_runs_tile<arithmetic_in<number_format::fp16, rounding_mode::toward_zero>>(1, 70000);
    expect_runs_tile<arithmetic_in<number_format::fp16, rounding_mode::upward>>(1, 70000);
    expect_runs_tile<arithmetic_in<number_format::fp16, rounding_mode::downward>>(1, 70000);
    expect_runs_tile<arithmetic_in<number_format::fp16, rounding_mode::to_odd>>(1, 70000);
    expect_runs_tile<arithmetic_in<number_format::bf16, rounding_mode::toward_zero>>(1, 1 << 20);
    expect_runs_tile<arithmetic_in<number_format::bf16, rounding_mode::upward>>(1, 1 << 20);
    expect_runs_tile<arithmetic_in<number_format::bf16, rounding_mode::to_odd>>(1, 1 << 20);
    expect_runs_tile<bfloat16_arithmetic>((1 << 29) - 5, 1000000000);  // to the last row's end
    EXPECT_EQ(series_run_last<binary16_arithmetic>(2047), 2047);
    EXPECT_EQ(series_run_last<binary16_arithmetic>(2048), 2049);  // 2049 ties to the even 2048
    EXPECT_EQ(series_run_last<binary16_arithmetic>(2050), 2050);  // 2051 ties to 2052
    EXPECT_EQ(series_run_last<binary16_arithmetic>(65520), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(series_run_last<bfloat16_arithmetic>(256), 257);
}

// A method that counts the steps of its term loop.
template <class A>
struct counted : A {
    std::int64_t steps = 0;
    void add(typename A::V x, std::int64_t i) {
        ++steps;
        A::add(x, i);
    }
};

// The steps a method takes over the runs of the first 10^9 terms by its
// stretches (term 1 starts it).
template <class F, class A>
std::int64_t steps_over_the_series(bool alternating) {
    counted<A> a;
    a.start(format_series_term<F>(1, alternating));
    for (std::int64_t i = 2; i <= 1000000000;) {
        const std::int64_t last = std::min<std::int64_t>(series_run_last<F>(i), 1000000000);
        add_stretches(a, format_series_term<F>(i, false), i, last - i + 1, alternating, evaluation::shortcuts);
        i = last + 1;
    }
    return a.steps;
}

// Where a method's state stays, the rest of a run costs no step: over the
// 10^9 terms of either series, in a few thousand runs, every method but the
// wider sum (whose harmonic runs the frame walk takes) steps a few
// thousand terms in all, at most 65 of any one run.
template <class F>
void expect_few_steps(std::int64_t most) {
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        EXPECT_LT((steps_over_the_series<F, basic_ordinary_tracker<F>>(alternating)), most);
        EXPECT_LT((steps_over_the_series<F, basic_compensated_accumulator<F>>(alternating)), most);
        EXPECT_LT((steps_over_the_series<F, basic_kahan_accumulator<F>>(alternating)), most);
        EXPECT_LT((steps_over_the_series<F, basic_neumaier_accumulator<F>>(alternating)), most);
        EXPECT_LT((steps_over_the_series<F, basic_sum_k3_accumulator<F>>(alternating)), most);
    }
}

TEST(FormatSeriesRuns, StretchesStepFewTerms) {
    expect_few_steps<binary16_arithmetic>(70000);  // all of the 65519 before the zeros, at most
    expect_few_steps<bfloat16_arithmetic>(20000);
}

// The pairwise sum of the first n terms, streamed over every term.
template <class F>
typename F::value streamed_pairwise(std::int64_t n, bool alternating) {
    basic_pairwise_sum<F> p(n);
    std::vector<typename F::value> terms;
    for (std::int64_t i = 1; i <= n; ++i) terms.push_back(format_series_term<F>(i, alternating));
    p.add(terms.data(), n);
    return p.value();
}

// Counts that split inside runs, at their ends, at leaves of 8 to 128 and
// below 8 terms, past binary16's infinity; both series; the subtrees found
// once and the plain tree agree, and one object serves counts in any order.
template <class F>
void expect_pairwise_as_streamed(const std::vector<std::int64_t>& counts) {
    for (const bool alternating : {false, true}) {
        series_pairwise_runs<F> fast(alternating, evaluation::shortcuts);
        series_pairwise_runs<F> plain(alternating, evaluation::term_by_term);
        for (const std::int64_t n : counts) {
            SCOPED_TRACE(std::to_string(n) + (alternating ? " alternating" : " harmonic"));
            const auto streamed = bits_of(streamed_pairwise<F>(n, alternating));
            EXPECT_EQ(bits_of(fast.sum_of_first(n)), streamed);
            EXPECT_EQ(bits_of(plain.sum_of_first(n)), streamed);
        }
    }
}

TEST(FormatSeriesRuns, PairwiseAsTheStreamedTree) {
    const std::vector<std::int64_t> counts{0, 1, 7, 8, 128, 129, 1000, 2049, 4099, 65519, 65520, 70001, 262147, 1000000};
    expect_pairwise_as_streamed<binary16_arithmetic>(counts);
    expect_pairwise_as_streamed<bfloat16_arithmetic>(counts);
}

}  // namespace
