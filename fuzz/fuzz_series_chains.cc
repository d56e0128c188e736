// Drives the series chains' shortcuts (advance_chains: whole runs in integer
// frames, the chunk path and the run-by-run path, ties in the correction's
// frame, settling; and for the alternating series the arithmetic path once s
// stays put, advance_settled_alternating) from arbitrary bytes, and holds them against the
// binary32 steps of the rule taken term by term: running sum, correction and
// the indices of their last changes, bit for bit. The bytes choose the
// starting state (s and c anywhere, or raw bits: zeros, subnormals,
// infinities, NaNs), the series, the lane width and the terms: either the
// real runs of the series from some index, or made-up runs as the code
// allows them (magnitudes non-increasing in [2^-30, 1], up to longest_run
// terms a run, the longest ones often, increasing indices). Any difference is a finding, printed with the
// state it started from.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "base/binary_parts.h"
#include "engine/compensated_step.h"
#include "engine/series/series_chains.h"
#include "engine/series/series_runs.h"
#include "engine/series/series_settled.h"
#include "fuzz/input_bytes.h"

namespace {

struct chains {
    binary32 s, c;
    std::int32_t last_s, last_c;
};

// The rule: every term through the compensated step.
void step_terms(chains& ch, const term_runs& runs, bool alternating) {
    for (int k = 0; k < runs.size; ++k) {
        const std::int32_t last = runs.first[k] + runs.count[k] - 1;
        for (std::int32_t i = runs.first[k]; i <= last; ++i) {
            const binary32 t = alternating && (i & 1) == 0 ? -runs.magnitude[k] : runs.magnitude[k];
            compensated_step(ch.s, ch.c, t, i, ch.last_s, ch.last_c);
        }
    }
}

// Made-up runs from the rest of the bytes, a magnitude word and a count byte
// each, the magnitudes sorted so that they never increase (as the terms of
// the series never do, from one call to the next too). A count byte below
// 240 gives 1 to 128 terms; the 16 above, the longest runs advance_chains
// takes, longest_run - 15 to longest_run, where a run's move is largest.
struct run_list {
    std::vector<binary32> magnitude;
    std::vector<std::int32_t> count;
};

run_list made_up_runs(input_bytes& in) {
    run_list m;
    // Two batches of runs at most: enough for every path, and quick.
    while (!in.empty() && m.magnitude.size() < 2 * term_runs::capacity) {
        const std::uint32_t w = in.word();
        const int e = -static_cast<int>((w >> 23 & 0xff) % 31);  // x in [2^-30, 1]
        m.magnitude.push_back(e == 0 ? 1.0f : std::fabs(value_with_exponent(w, e)));
        const std::int32_t b = static_cast<std::int32_t>(in.byte());
        m.count.push_back(b < 240 ? 1 + b % 128 : longest_run - (b - 240));
    }
    std::sort(m.magnitude.begin(), m.magnitude.end(), std::greater<binary32>());
    return m;
}

// Runs from..from+n-1 of m into `runs`, the indices from `first` on; returns
// the index after them.
std::int32_t fill_made_up(const run_list& m, std::size_t from, int n, std::int32_t first, term_runs& runs) {
    runs.size = n;
    for (int k = 0; k < n; ++k) {
        runs.magnitude[k] = m.magnitude[from + k];
        runs.count[k] = m.count[from + k];
        runs.first[k] = first;
        first += runs.count[k];
    }
    for (int k = n; k < n + term_runs::padding; ++k) {
        runs.magnitude[k] = 0.0f;
        runs.first[k] = runs.count[k] = 0;
    }
    return first;
}

void report(const char* what, const chains& start, const chain_state& got, const chains& want, bool alternating,
            bool wide) {
    std::fprintf(stderr,
                 "series chains differ (%s): %s series, %s lanes, from s %08x c %08x last %d %d\n"
                 "  shortcuts: s %08x c %08x last %d %d\n  steps:     s %08x c %08x last %d %d\n",
                 what, alternating ? "alternating" : "harmonic", wide ? "wide" : "4", bits_of(start.s),
                 bits_of(start.c), start.last_s, start.last_c, bits_of(got.s), bits_of(got.c), got.last_s_change,
                 got.last_c_change, bits_of(want.s), bits_of(want.c), want.last_s, want.last_c);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input_bytes in{data, size};
    const std::uint32_t mode = in.byte();
    const bool alternating = (mode & 1) != 0;
    const bool wide = (mode & 2) != 0;
    const bool made_up = (mode & 4) != 0;
    const bool raw = (mode & 8) != 0;
    const std::uint32_t ws = in.word(), wc = in.word(), wi = in.word();
    const std::uint32_t length = (in.byte() << 8 | in.byte()) & 0xfff;

    chains start{};
    if (raw) {
        start.s = from_bits<binary32>(ws);
        start.c = from_bits<binary32>(wc);
    } else {
        // s in [2^-40, 2^24), c below it by 1 to 64 binades.
        const int es = static_cast<int>(ws >> 23 & 63) - 40;
        start.s = value_with_exponent(ws, es);
        start.c = value_with_exponent(wc, es - 1 - static_cast<int>(wc >> 23 & 63));
    }
    start.last_s = start.last_c = 1;

    chain_state st;
    st.s = start.s;
    st.c = start.c;
    st.last_s_change = start.last_s;
    st.last_c_change = start.last_c;
    chains want = start;

    term_runs runs;
    if (made_up) {
        // Batches of a size from the length, so that chunks and batches
        // end in varied places.
        const run_list m = made_up_runs(in);
        const auto batch = static_cast<std::size_t>(1 + length % term_runs::capacity);
        std::int32_t first = 2 + static_cast<std::int32_t>(wi % (std::uint32_t{1} << 30));
        for (std::size_t from = 0; from < m.magnitude.size(); from += batch) {
            const auto n = static_cast<int>(std::min(batch, m.magnitude.size() - from));
            first = fill_made_up(m, from, n, first, runs);
            advance_chains(st, runs, alternating, evaluation::shortcuts, wide);
            step_terms(want, runs, alternating);
        }
    } else {
        // The real runs of up to 4096 terms from an index; past 2^24 mostly,
        // where the runs have several terms.
        const std::int32_t from = (mode & 16) != 0
                                      ? 2 + static_cast<std::int32_t>(wi % (runs_begin - 2))
                                      : runs_begin + static_cast<std::int32_t>(wi % (max_series_index - runs_begin));
        const std::int32_t last = std::min<std::int32_t>(max_series_index, from + static_cast<std::int32_t>(length));
        const bool settled_path = alternating && (mode & 32) != 0;
        for (std::int32_t i = from; i <= last;) {
            // The alternating series' arithmetic path once s stays put
            // (series_settled.h), where it starts, as series_pass takes it.
            const std::int32_t next = settled_path ? advance_settled_alternating(st, i, last) : i;
            for (std::int32_t k = i; k < next;) {
                k = fill_runs(k, next - 1, runs);
                step_terms(want, runs, alternating);
            }
            if (next != i) {
                i = next;
                continue;
            }
            i = fill_runs(i, last, runs);
            advance_chains(st, runs, alternating, evaluation::shortcuts, wide);
            step_terms(want, runs, alternating);
        }
    }
    const bool same = bits_of(st.s) == bits_of(want.s) && bits_of(st.c) == bits_of(want.c) &&
                      st.last_s_change == want.last_s && st.last_c_change == want.last_c;
    if (!same) report(made_up ? "made-up runs" : "series runs", start, st, want, alternating, wide);
    return 0;
}
