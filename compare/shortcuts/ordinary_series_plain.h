// The ordinary sum of either series in a format F at any count up to 10^15,
// and the term after which it no longer changes: the term loop of
// basic_ordinary_tracker<F>, with one shortcut, that once the sum has stopped
// every later term leaves it as it was (below).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/evaluation.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/format_series_terms.h"
#include "engine/binary64_exact_accumulator.h"

// What basic_ordinary_tracker<F> holds after n terms.
struct ordinary_series_state {
    double value = 0;
    std::int64_t changed = 0;   // the last term that changed the value
    std::int64_t absorbed = 0;  // terms 2 .. n that left it as it was
    binary64_exact_accumulator partials;  // sum of |s_i|, i >= 2, exactly
};

// Where the ordinary sum stops: the last term that changed it and its value
// from there on; stops false where it never stops (not in round to nearest).
struct ordinary_series_stop {
    bool stops = false;
    std::int64_t last_change = 0;
    double value = 0;
};

// WHEN THE SUM HAS STOPPED
//
// The terms' magnitudes never grow: i <= j gives F(i) <= F(j) (rounding is
// monotone), so 1 / F(i) >= 1 / F(j) before rounding and after. Rounding is
// monotone too, so for 0 <= y <= x, s + 0 <= s + y <= s + x rounds to values
// s <= fl(s + y) <= fl(s + x). Where s + x and s - x both round to s for
// x = |term i|, every later term, of either sign and of magnitude at most x,
// rounds s + term back to s: the sum never changes again, each later term is
// one more absorbed and adds |s| once more to the partial sums.
//
// Modes the argument covers: every mode whose rounding is monotone (all of
// them); the check is made by the format's own addition.
template <class F>
bool ordinary_has_stopped(typename F::value s, typename F::value x) {
    return ::add<F>(s, x) == s && ::add<F>(s, -x) == s;
}

// The ordinary sum's state at each of `ends` (increasing, each >= 1). With
// shortcuts, from the term where it stops on, the rest is counted at once;
// term_by_term takes every term.
template <class F>
std::vector<ordinary_series_state> ordinary_series(bool alternating, const std::vector<std::int64_t>& ends,
                                                   evaluation how) {
    std::vector<ordinary_series_state> states;
    basic_ordinary_tracker<F> tracker;
    tracker.start(format_series_term<F>(1, alternating));
    std::int64_t i = 2;
    bool stopped = false;
    for (const std::int64_t end : ends) {
        while (i <= end && !stopped) {
            const typename F::value t = format_series_term<F>(i, alternating);
            stopped = how == evaluation::shortcuts && ordinary_has_stopped<F>(tracker.s, std::fabs(t));
            if (stopped) break;
            tracker.add(t, i);
            ++i;
        }
        if (stopped && i <= end) {
            // Terms i .. end all absorbed, each adding |s| to the partials.
            tracker.absorbed += end - i + 1;
            tracker.partials.add_repeated(std::fabs(static_cast<double>(tracker.s)), end - i + 1);
            i = end + 1;
        }
        states.push_back({static_cast<double>(tracker.s), tracker.changed, tracker.absorbed, tracker.partials});
    }
    return states;
}

// Where the ordinary sum stops: the first term that has it stopped (above).
template <class F>
ordinary_series_stop ordinary_series_stop_of(bool alternating) {
    basic_ordinary_tracker<F> tracker;
    tracker.start(format_series_term<F>(1, alternating));
    for (std::int64_t i = 2;; ++i) {
        const typename F::value t = format_series_term<F>(i, alternating);
        if (ordinary_has_stopped<F>(tracker.s, std::fabs(t))) return {true, tracker.changed, static_cast<double>(tracker.s)};
        tracker.add(t, i);
    }
}
