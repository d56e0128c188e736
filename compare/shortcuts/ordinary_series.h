// The ordinary sum of the harmonic and alternating harmonic series in any
// format, to 10^15 terms and to the term after which it never changes: what
// a term loop of basic_ordinary_tracker<F> holds, bit for bit, by ranges of
// terms that move the sum by one whole number of its spacings each, and by
// the sum's settling (ordinary_series.cc has the proofs).
#pragma once

#include <cstdint>
#include <vector>

#include "base/evaluation.h"
#include "compare/methods/accumulators.h"
#include "compare/shortcuts/format_series_runs.h"
#include "engine/binary64_exact_accumulator.h"

// What basic_ordinary_tracker<F> holds after n terms of a series.
struct ordinary_series_state {
    double value = 0;              // the sum, as a binary64 (exact for every format)
    std::int64_t changed = 0;      // the last term that changed it (term 1 sets it)
    std::int64_t absorbed = 0;     // terms 2 .. n that left it as it was
    binary64_exact_accumulator partials;  // sum of |s_i| for i >= 2, exactly
};

// The most terms a count of ordinary_series may ask for.
inline constexpr std::int64_t ordinary_series_longest = 1'000'000'000'000'000;

// The state after each count of `ends` (increasing, each in 1 ..
// ordinary_series_longest) of the harmonic (or, `alternating`, the
// alternating harmonic) series' terms in F (format_series_terms.h): by the
// shortcuts where their proofs hold, or with `evaluation::term_by_term` by
// the plain loop of the tracker.
// `terms`: the terms by another format's rule, summed in F (--accumulate);
// empty, F's own.
template <class F>
std::vector<ordinary_series_state> ordinary_series(bool alternating, const std::vector<std::int64_t>& ends,
                                                   evaluation how, const series_term_rule& terms = {});

// The two roads apart, each from a sum after `taken` terms (any state of
// the tracker: the tests start them at every edge a frame has): the plain
// loop, and the ranges tried from where their length (about i^2 w, w the
// sum's spacing) reaches `shortest_range` (0: at once; where they are
// shorter the plain steps are quicker). `ends` increase from above `taken`,
// up to ordinary_series_stop_search.
template <class F>
struct ordinary_series_start {
    basic_ordinary_tracker<F> sum;
    std::int64_t taken = 0;
    series_term_rule terms{};  // the terms' rule where they are another format's
};
// Where the ranges begin to pay (measured on binary64's series: the
// alternating one's cost a few plain steps each where a pair straddles).
inline constexpr double ordinary_series_shortest_range(bool alternating) { return alternating ? 8 : 1; }
template <class F>
std::vector<ordinary_series_state> ordinary_series_term_by_term(bool alternating, const std::vector<std::int64_t>& ends,
                                                                const ordinary_series_start<F>& from = {});
template <class F>
std::vector<ordinary_series_state> ordinary_series_by_ranges(bool alternating, const std::vector<std::int64_t>& ends,
                                                             double shortest_range,
                                                             const ordinary_series_start<F>& from = {});

// Where the ordinary sum stops: the last term that changes it (after it no
// term does) and its value then. `stops` is false where it still changes
// after ordinary_series_stop_search terms.
struct ordinary_series_stop {
    bool stops = false;
    std::int64_t last_change = 0;
    double value = 0;
};
inline constexpr std::int64_t ordinary_series_stop_search = std::int64_t{1} << 61;

template <class F>
ordinary_series_stop ordinary_series_stop_of(bool alternating, const series_term_rule& terms = {});
