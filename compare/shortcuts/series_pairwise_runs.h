// The pairwise sum of the series' first n terms in a format F whose terms
// come in runs (every format but binary32 and binary64, and any format F
// summing the terms of another: --accumulate), by
// the tree of basic_pairwise_sum, with every subtree that lies inside one
// run of equal terms (format_series_runs.h) summed once for all.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/evaluation.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/shortcuts/format_series_runs.h"

// THE SUBTREES INSIDE A RUN
//
// The tree over a span of terms is a function of its length alone (the
// splits and the leaves' groupings depend on nothing else), and its sum of
// the span's terms, every addition rounded to F. Inside one run every term
// is x, or on the alternating series +x at odd indices and -x at even ones
// (a span whose first and last terms have one magnitude is inside one: the
// magnitudes never increase with i): the span's terms, and so its sum, are
// decided by x, the length and, alternating, the parity of the span's first
// index. So
// such a subtree's sum is found once per key and taken again wherever the
// same key comes up. A level's spans differ in length by at most 8 terms
// at each split, so a long run meets a few keys per level. The argument
// asks only that the additions be deterministic.
//
// Modes the argument covers: every mode (each rounds deterministically:
// all_stay_holds_in, stretch_runs.h, names them).
template <class F>
class series_pairwise_runs {
public:
    using V = typename F::value;

    // With term_by_term every subtree is summed from its own terms. The
    // terms are F's own, or the rule's (format_series_runs.h).
    series_pairwise_runs(bool alternating, evaluation how, series_term_rule rule = {})
        : alternating_(alternating), how_(how), rule_(rule) {}

    // The pairwise sum of terms 1 .. n (n >= 0; +0 for none).
    V sum_of_first(std::int64_t n);

private:
    // The run's magnitude x by its bits: a NaN (e4m3's, from i = 465 on) is
    // one key like any number.
    struct key {
        std::uint64_t magnitude;
        std::int64_t length;
        bool odd_first;
        bool operator==(const key&) const = default;
    };
    struct key_hash {
        std::size_t operator()(const key& k) const;
    };

    V span(std::int64_t first, std::int64_t length);
    V leaf(std::int64_t first, std::int64_t length) const;

    bool alternating_;
    evaluation how_;
    series_term_rule rule_;
    std::unordered_map<key, V, key_hash> sums_;
};

// Every format in every deterministic mode (a stochastic one draws: no runs).
#define SUMERR_SERIES_PAIRWISE_RUNS(FORMAT, MODE) \
    extern template class series_pairwise_runs<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_DETERMINISTIC_ARITHMETIC(SUMERR_SERIES_PAIRWISE_RUNS)
#undef SUMERR_SERIES_PAIRWISE_RUNS
