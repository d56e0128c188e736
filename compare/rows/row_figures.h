// What a row shows besides the sums: every method's error, the condition
// number and the bounds, worked out once for the table and the CSV.
#pragma once

#include <array>

#include "compare/rows/comparison_row.h"
#include "compare/rows/method_table.h"

struct method_error {
    double ulps;      // error_in_ulps(value, exact sum)
    double relative;  // relative_error(value, exact sum)
};

// Each figure is formed exactly from the row's exact sums and rounded once to
// binary64 (compare/figures): the value shown is the figure's own, rounded.
struct row_figures {
    std::array<method_error, method_count> error;  // indexed by index_of(method)
    double condition;  // condition_number
    // Every method's bound in ulps of the exact sum (error_bounds.h): the
    // ordinary sum's for every n, Kahan's first order only, 0.5 for the
    // reference; an infinity where the analysis bounds nothing.
    std::array<double, method_count> bound_ulps;
    double ordinary_gamma_bound_ulps;  // the classic gamma(n - 1) sum |x|
    int pairwise_depth;                // pairwise_sum::rounding_depth
    double ordinary_running_bound_ulps;  // running_error_bound
    // For a series, the terms' rounding: (exact sum - series value) in ulps
    // of the exact sum and relative to the series value; NaN for a list.
    // The methods' errors above are their summation's alone.
    double term_rounding_ulps;
    double term_rounding_relative;
    // Where the exact sum is not formed (comparison_row::exact_formed false):
    // the errors above are against the series value, the terms' rounding is
    // unknown (NaN) and bounded by this, in ulps of the series value
    // (term_rounding_bound); NaN where the exact sum is formed.
    double term_rounding_bound_ulps;
    // Some binary32 sum is infinite or NaN though every term is finite: it
    // overflowed, and the bounds, which assume no overflow, do not hold.
    bool overflowed;
    // At a confidence C (figures_of's `confidence` above 0), every method's
    // probabilistic bound (compare/figures/probabilistic_bounds.h) in ulps of
    // the exact sum, rounded upward, so never below the bound itself: NaN for
    // a method without one (and for every method when no confidence is
    // asked), an infinity where the analysis gives none here. `lambda` is
    // the format's lambda with Q(lambda, n) = C (NaN without a confidence).
    std::array<double, method_count> probabilistic_ulps;
    double lambda;
};

row_figures figures_of(const comparison_row& row, double confidence = 0);

// The exact sum rounded once to the row's format in its rounding mode (the
// reference row's value); for a binary32 list with an infinity or a NaN,
// sumerr's binary128 sum rounded.
double reference_value(const comparison_row& row);

// The exact sum rounded once to the policy's format in its mode (beyond the
// range the mode's infinity or largest finite number); a zero sum is +0. A
// stochastic mode draws from the stream "reference" of `setup`, numbered by
// `part` (a row's count of terms): one neighbour of the sum, at random with
// the mode's probabilities, which the errors are not measured against (they
// are against the exact sum itself).
double rounded_to_format(const binary64_fixed_sum& sum, arithmetic_policy policy, const draw_setup& setup = {},
                         std::uint64_t part = 0);
