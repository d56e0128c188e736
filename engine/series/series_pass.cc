#include <algorithm>

#include "base/require.h"
#include "base/side_by_side.h"
#include "engine/series/series.h"
#include "base/decade.h"
#include "engine/series/series_exact.h"
#include "engine/series/series_fixed_point.h"
#include "engine/series/series_runs.h"
#include "engine/series/series_settled.h"

series_pass::series_pass(bool alternating, evaluation how, bool allow_wide_lanes)
    : alternating_(alternating), how_(how), allow_wide_lanes_(allow_wide_lanes) {
    SUMERR_REQUIRE(rounds_to_nearest());
}

void series_pass::advance_chains_over(std::int32_t from, std::int32_t last) {
    term_runs runs;
    for (std::int32_t i = from; i <= last && !chains_.settled;) {
        if (alternating_) {
            const std::int32_t next = advance_settled_alternating(chains_, i, last);
            if (next != i) {
                i = next;
                continue;
            }
        }
        i = fill_runs(i, last, runs);
        advance_chains(chains_, runs, alternating_, evaluation::shortcuts, allow_wide_lanes_);
    }
}

series_row series_pass::next_row() {
    SUMERR_REQUIRE(decade_ < max_series_decades);
    // At most 10^9: int32.
    const auto first = static_cast<std::int32_t>(decade_end(decade_) + (decade_ == 0 ? 0 : 1));
    const auto last = static_cast<std::int32_t>(decade_end(++decade_));
    term_runs runs;
    if (how_ == evaluation::term_by_term) {
        // One index a run, every term through the binary32 steps, and the
        // exact sum one term at a time (every term converts to the fixed
        // point exactly: series_fixed_point.h).
        for (std::int32_t i = first; i <= last;) {
            const int n = static_cast<int>(std::min<std::int32_t>(term_runs::capacity, last - i + 1));
            for (int k = 0; k < n; ++k) {
                runs.first[k] = i + k;
                runs.count[k] = 1;
                runs.magnitude[k] = 1.0f / static_cast<binary32>(i + k);
                const std::int64_t fixed = series_fixed_from(static_cast<double>(runs.magnitude[k]));
                exact_fixed_ += alternating_ && ((i + k) & 1) == 0 ? -fixed : fixed;
            }
            runs.size = n;
            advance_chains(chains_, runs, alternating_, evaluation::term_by_term);
            i += n;
        }
    } else {
        // Below 2^24 every term is a run of its own: the pipeline takes them
        // fastest. From there on, runs.
        std::int32_t from = first;
        if (from < runs_begin) {
            const std::int32_t to = std::min(last, runs_begin - 1);
            pipeline_series_terms(from, to, alternating_, chains_, exact_fixed_, allow_wide_lanes_);
            from = to + 1;
        }
        if (from <= last) {
            // The closed form costs a few binades' table look-ups (and the
            // table, once): on the second thread while this one runs the
            // chains.
            std::int64_t exact = 0;
            run_side_by_side([&] { advance_chains_over(from, last); },
                             [&] { exact = exact_series_sum(from, last, alternating_, how_); }, true);
            exact_fixed_ += exact;
        }
    }
    const binary32 s = chains_.s, c = chains_.c;
    return {decade_, {s + c, c}, s, binary128_from_fixed(exact_fixed_), chains_.last_s_change, chains_.last_c_change};
}
