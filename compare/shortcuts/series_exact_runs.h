// The exact sum of a series' terms in a format F, and of their magnitudes,
// at any counts up to 10^15: a run of equal terms at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/evaluation.h"
#include "base/stop_request.h"
#include "compare/methods/format_series_terms.h"
#include "compare/shortcuts/format_series_runs.h"
#include "engine/binary64_exact_accumulator.h"

struct series_exact_state {
    binary64_exact_accumulator sum;         // the terms, with their signs
    binary64_exact_accumulator magnitudes;  // S = sum of |term|
};

// The sums after each of `ends` (increasing, each >= 1). Every term of a
// run (format_series_runs.h: the i with one F(i)) is +x or -x for the one
// magnitude x = 1 / F(i) rounded, + at the odd indices of the alternating
// series; so a run of `count` terms adds x count times to S, and to the sum
// x times its odd indices and -x times its even ones, each an integer
// product in the accumulator's bins (add_repeated): exact, as each term
// added alone is. term_by_term adds every term alone.
//
// Modes the argument covers: those of the runs' ends (round to nearest, ties
// to even).
// `terms`: another format's rule (--accumulate); empty, F's own.
template <class F>
std::vector<series_exact_state> series_exact_sums(bool alternating, const std::vector<std::int64_t>& ends,
                                                  evaluation how, const series_term_rule& terms = {}) {
    std::vector<series_exact_state> states;
    series_exact_state s;
    std::int64_t next = 1;
    for (const std::int64_t end : ends) {
        while (next <= end) {
            stop_point();
            const std::int64_t last =
                how == evaluation::shortcuts ? std::min(series_run_last_by<F>(terms, next), end) : next;
            const auto x = static_cast<double>(series_term_by<F>(terms, next, false));
            const std::int64_t count = last - next + 1;
            const std::int64_t odd = (last + 1) / 2 - next / 2;  // the odd indices in next .. last
            s.sum.add_repeated(x, alternating ? odd : count);
            if (alternating) s.sum.add_repeated(-x, count - odd);
            s.magnitudes.add_repeated(x, count);
            next = last + 1;
        }
        states.push_back(s);
    }
    return states;
}
