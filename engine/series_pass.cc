#include <algorithm>
#include <atomic>

#include "base/side_by_side.h"
#include "engine/series.h"
#include "base/decade.h"
#include "engine/series_exact.h"
#include "engine/series_fixed_point.h"
#include "engine/series_runs.h"
#include "engine/series_settled.h"

namespace {

// The exact sum of terms a..b, cut into chunks that two threads take in turn.
// Each chunk's sum is an exact integer (series_exact.cc), and integers add
// the same in any order, so the total does not depend on who took what.
struct exact_job {
    static constexpr std::int32_t chunk_terms = 1 << 22;
    std::int32_t a, b;
    bool alternating;
    std::int32_t chunks;
    std::atomic<std::int32_t> next_chunk{0};
    std::atomic<std::int64_t> total{0};

    exact_job(std::int32_t first, std::int32_t last, bool alt)
        : a(first), b(last), alternating(alt), chunks((last - first) / chunk_terms + 1) {}

    void work() {
        for (std::int32_t n; (n = next_chunk.fetch_add(1)) < chunks;) {
            const std::int32_t lo = a + n * chunk_terms;
            const std::int32_t hi = std::min<std::int64_t>(b, std::int64_t{lo} + chunk_terms - 1);
            total.fetch_add(exact_series_sum(lo, hi, alternating, exact_method::run_by_run));
        }
    }
};

}  // namespace

series_pass::series_pass(bool alternating, series_method method, bool allow_wide_lanes, exact_method exact,
                         settled_method settled)
    : alternating_(alternating),
      method_(method),
      allow_wide_lanes_(allow_wide_lanes),
      exact_method_(exact),
      settled_method_(settled) {}

void series_pass::advance_chains_over(std::int32_t from, std::int32_t last) {
    term_runs runs;
    for (std::int32_t i = from; i <= last && !chains_.settled;) {
        if (alternating_ && settled_method_ == settled_method::arithmetic) {
            const std::int32_t next = advance_settled_alternating(chains_, i, last);
            if (next != i) {
                i = next;
                continue;
            }
        }
        i = fill_runs(i, last, runs);
        advance_chains(chains_, runs, alternating_, chain_method::shortcuts, allow_wide_lanes_);
    }
}

series_row series_pass::next_row() {
    // At most 10^9: int32.
    const auto first = static_cast<std::int32_t>(decade_end(decade_) + (decade_ == 0 ? 0 : 1));
    const auto last = static_cast<std::int32_t>(decade_end(++decade_));
    term_runs runs;
    if (method_ == series_method::term_by_term) {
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
            advance_chains(chains_, runs, alternating_, chain_method::term_by_term);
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
        if (from <= last && exact_method_ == exact_method::binades) {
            // The closed form costs a few binades' table look-ups (and the
            // table, once): on the second thread while this one runs the
            // chains.
            std::int64_t exact = 0;
            run_side_by_side([&] { advance_chains_over(from, last); },
                             [&] { exact = exact_series_sum(from, last, alternating_); }, true);
            exact_fixed_ += exact;
        } else if (from <= last) {
            exact_job job(from, last, alternating_);
            // A second thread takes chunks of the exact sum while this one
            // runs the chains; without one (none to be had) this thread does
            // it all, and the second's turn finds no chunk left.
            run_side_by_side(
                [&] {
                    advance_chains_over(from, last);
                    job.work();
                },
                [&job] { job.work(); }, job.chunks > 1);
            exact_fixed_ += job.total.load();
        }
    }
    const binary32 s = chains_.s, c = chains_.c;
    return {decade_, {s + c, c}, s, binary128_from_fixed(exact_fixed_), chains_.last_s_change, chains_.last_c_change};
}
