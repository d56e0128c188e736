#include "compare/shortcuts/kahan_chunks.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "compare/shortcuts/binary64_series_terms.h"
#include "compare/shortcuts/work_pool.h"

namespace {

// Chunks run four at a time in one loop, so that their chains of dependent
// additions overlap.
constexpr int lanes = 4;
constexpr std::int32_t lane_block = 512;
// The most tasks of four chunks a wave gives each worker.
constexpr std::int64_t tasks_per_worker = 4;

bool same_state(const binary64_kahan& a, const binary64_kahan& b) {
    return bits_of(a.s) == bits_of(b.s) && bits_of(a.c) == bits_of(b.c);
}

// The state s = fl(F), c = s - F for F in units of 2^unit; false where c is
// no binary64 number so found.
bool predicted(unit_count f, int unit, binary64_kahan& state) {
    const double s = binary64_of(f, unit);
    unit_count s_units = 0;
    if (!units_of(s, unit, s_units)) return false;
    const unit_count c = s_units - f;
    if (c > (unit_count{1} << 53) || c < -(unit_count{1} << 53)) return false;
    state.s = s;
    state.c = std::ldexp(static_cast<double>(c), unit);
    return true;
}

// D = (s - c) - E of a true state, where the state is the prediction from it.
bool offset_of(const binary64_kahan& state, unit_count exact, int unit, unit_count& d) {
    unit_count s = 0, c = 0;
    if (!units_of(state.s, unit, s) || !units_of(state.c, unit, c)) return false;
    d = s - c - exact;
    binary64_kahan again;
    return predicted(exact + d, unit, again) && same_state(again, state);
}

// The plain steps over up to four chunks at once: states[l] from its start
// through chunks[l]'s terms.
void run_lanes(const term_chunk* chunks, binary64_kahan* states, int n, bool alternating) {
    binary64_kahan lane[lanes];
    std::int64_t done[lanes] = {};
    double terms[lanes][lane_block] = {};
    for (int l = 0; l < n; ++l) lane[l] = states[l];
    for (;;) {
        std::int32_t take[lanes] = {};
        std::int32_t common = lane_block;
        bool any = false;
        for (int l = 0; l < n; ++l) {
            take[l] = static_cast<std::int32_t>(std::min<std::int64_t>(lane_block, chunks[l].count - done[l]));
            if (take[l] == 0) continue;
            any = true;
            common = std::min(common, take[l]);
            write_binary64_series_terms(chunks[l].first + done[l], take[l], alternating, terms[l]);
        }
        if (!any) break;
        if (n == lanes && take[0] == common && take[1] == common && take[2] == common && take[3] == common) {
            for (std::int32_t j = 0; j < common; ++j)
                for (int l = 0; l < lanes; ++l) lane[l].add(terms[l][j], 0);
        } else {
            for (int l = 0; l < n; ++l)
                for (std::int32_t j = 0; j < take[l]; ++j) lane[l].add(terms[l][j], 0);
        }
        for (int l = 0; l < n; ++l) done[l] += take[l];
    }
    for (int l = 0; l < n; ++l) states[l] = lane[l];
}

// The chunks from .. end - 1 side by side, four to a task, each from its
// state in `states` to its end there.
void run_wave(const std::vector<term_chunk>& chunks, std::int64_t from, std::int64_t end, bool alternating,
              std::int64_t workers, std::vector<binary64_kahan>& states) {
    run_tasks((end - from + lanes - 1) / lanes, [&](std::int64_t task) {
        const std::int64_t first = from + task * lanes;
        const auto count = static_cast<int>(std::min<std::int64_t>(lanes, end - first));
        run_lanes(&chunks[static_cast<std::size_t>(first)], &states[static_cast<std::size_t>(first)], count, alternating);
    }, workers);
}

}  // namespace

std::vector<binary64_kahan> kahan_over_chunks(const std::vector<term_chunk>& chunks,
                                              const std::vector<unit_count>& exact_before, int unit,
                                              const binary64_kahan& start, bool alternating, std::int64_t workers) {
    const auto n = static_cast<std::int64_t>(chunks.size());
    std::vector<binary64_kahan> ends(chunks.size());
    std::vector<binary64_kahan> ran(chunks.size());
    binary64_kahan state = start;
    const std::int64_t widest_wave = lanes * tasks_per_worker * workers;
    std::int64_t wave = widest_wave;
    for (std::int64_t j = 0; j < n;) {
        unit_count d = 0;
        if (!offset_of(state, exact_before[static_cast<std::size_t>(j)], unit, d)) {
            run_lanes(&chunks[static_cast<std::size_t>(j)], &state, 1, alternating);
            ends[static_cast<std::size_t>(j++)] = state;
            continue;
        }
        const std::int64_t end = std::min(n, j + wave);
        std::vector<bool> predictable(static_cast<std::size_t>(end - j));
        for (std::int64_t i = j; i < end; ++i) {
            const auto at = static_cast<std::size_t>(i);
            predictable[static_cast<std::size_t>(i - j)] = predicted(exact_before[at] + d, unit, ran[at]);
        }
        const std::int64_t from = j;
        run_wave(chunks, from, end, alternating, workers, ran);
        // Each chunk's run stands where it started from the true state.
        for (; j < end; ++j) {
            const auto at = static_cast<std::size_t>(j);
            binary64_kahan expected;
            if (!predictable[static_cast<std::size_t>(j - from)] || !predicted(exact_before[at] + d, unit, expected) ||
                !same_state(expected, state))
                break;
            state = ran[at];
            ends[at] = state;
        }
        wave = j == end ? std::min(widest_wave, 2 * wave) : lanes;
    }
    return ends;
}
