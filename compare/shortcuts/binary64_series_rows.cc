#include "compare/shortcuts/binary64_series_rows.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "base/decade.h"
#include "base/processor_features.h"
#include "base/require.h"
#include "compare/shortcuts/binade_frame.h"
#include "compare/shortcuts/binary64_series_terms.h"
#include "compare/shortcuts/kahan_chunks.h"
#include "compare/shortcuts/pairwise_segments.h"
#include "compare/shortcuts/work_pool.h"

// WHY NEUMAIER'S AND THE WIDER SUM NEED NO CHAIN OF THEIR OWN
//
// Neumaier's sum is the compensated sum, step by step (the argument beside
// the series' row path, compare/rows/series_comparison.cc: both add the
// exact error of every step of the ordinary sum's chain to a correction that
// starts +0, and nothing here overflows: the terms are at most 1 and the
// partial sums below 22). So its value is the compensated sum's.
//
// The wider sum adds the terms in binary128, each addition rounded to 113
// bits. Every term fl(1/i), i <= 2^30, is at least 2^-30, so its spacing is
// at least 2^-30 2^-52 = 2^-82 and it is a whole multiple of g = 2^-82; so is
// every partial sum E_j, and |E_j| < 2^5 (the harmonic sums stay below
// ln(2^30) + 1 < 22, the alternating ones within (0, 1]). Every multiple of
// g below 2^31 = 2^113 g is a binary128 number, so every addition is exact
// and the binary128 sum after term j is E_j itself: the wider sum is the
// exact sum E rounded once to binary64, as the accumulator's last step
// rounds its binary128 value. (That rounding, binary128 to binary64, is the
// same conversion here.)
//
// Modes the argument covers: round to nearest, ties to even (Neumaier's and
// the compensated sum's errors are exact to nearest; the wider sum's exact
// additions hold in every mode).
namespace {

using F = binary64_arithmetic;
static_assert(F::mode == rounding_mode::nearest_even && hardware_mode == F::mode);

constexpr int unit = -82;  // every term is a whole multiple of 2^unit
// Up to about a million terms the plain steps: the sums cross binades
// there, and they take a few milliseconds.
constexpr std::int64_t plain_until = std::int64_t{1} << 20;
constexpr std::int64_t chunk_terms = std::int64_t{1} << 18;
static_assert(chunk_terms <= frame_run::longest);

// The states every row is read off.
struct sums : frame_sums {
    unit_count exact = 0;      // E, in units of 2^unit
    unit_count magnitudes = 0;  // sum |x|, in units of 2^unit

    void add_units(double t) {
        unit_count e = 0;
        const bool whole = units_of(t, unit, e);
        SUMERR_REQUIRE(whole);
        exact += e;
        magnitudes += e < 0 ? -e : e;
    }
};

binary64_fixed_sum fixed_of(unit_count count) {
    binary64_exact_accumulator sum;
    add_units(sum, count, unit);
    return sum.value();
}

binary64_series_row row_of(const sums& s, const binary64_kahan& kahan) {
    binary64_series_row row;
    row.ordinary = s.ordinary.value();
    row.compensated = s.compensated.value();
    row.neumaier = row.compensated;
    row.kahan = kahan.value();
    row.sum_k3 = s.sum_k3.value();
    row.wider = F::narrow(static_cast<binary128>(s.exact) * static_cast<binary128>(0x1p-82));
    row.correction = s.compensated.correction();
    row.correction_changed = s.compensated.c_changed;
    row.ordinary_changed = s.ordinary.changed;
    row.ordinary_absorbed = s.ordinary.absorbed;
    row.exact_sum = fixed_of(s.exact);
    row.magnitude_sum = fixed_of(s.magnitudes);
    row.ordinary_partials = s.ordinary.partials.value();
    row.ordinary_partials_finite = s.ordinary.partials.finite();
    return row;
}

// The spacing the sum is guessed to have at a chunk's start: the series'
// value there, roughly (ln n + Euler's constant, or ln 2). Only a guess: a
// chunk whose frame does not hold for the true sum takes the plain steps.
int guessed_spacing(std::int64_t before, bool alternating) {
    const double n = static_cast<double>(before);
    const double v = alternating ? std::log(2.0) : std::log(n) + 0.5772156649015329 + 0.5 / n;
    return std::ilogb(v) - 52;
}

// The plain steps of every chained sum over the terms from .. to.
void plain_steps(std::int64_t from, std::int64_t to, bool alternating, sums& s, binary64_kahan& kahan) {
    for_binary64_series_blocks(from, to - from + 1, alternating, [&](const double* terms, std::int64_t first, std::int32_t n) {
        for (std::int32_t j = 0; j < n; ++j) {
            const double t = terms[j];
            const std::int64_t i = first + j;
            if (i == 1) {
                s.ordinary.start(t);
                s.compensated.start(t);
                s.sum_k3.start(t);
                kahan.start(t);
            } else {
                s.ordinary.add(t, i);
                s.compensated.add(t, i);
                s.sum_k3.add(t, i);
                kahan.add(t, i);
            }
            s.add_units(t);
        }
    });
}

// The chunks from `first` to `last`, each within one row (k the row of
// `first`), and the row each ends (or 0).
struct chunking {
    std::vector<term_chunk> chunks;
    std::vector<std::int32_t> ends_row;
};

chunking chunks_of(std::int64_t first, std::int64_t last, std::int32_t k) {
    chunking c;
    for (std::int64_t next = first; next <= last;) {
        const std::int64_t row_end = decade_end(k);
        const std::int64_t to = std::min(row_end, next + chunk_terms - 1);
        c.chunks.push_back({next, to - next + 1});
        c.ends_row.push_back(to == row_end ? k++ : 0);
        next = to + 1;
    }
    return c;
}

// Every chunk's frame, side by side: each from the terms alone.
std::vector<frame_run> frames_of(const std::vector<term_chunk>& chunks, bool alternating, std::int64_t workers) {
    std::vector<frame_run> runs;
    runs.reserve(chunks.size());
    for (const term_chunk& c : chunks) runs.emplace_back(guessed_spacing(c.first - 1, alternating), unit);
    run_tasks(static_cast<std::int64_t>(chunks.size()), [&](std::int64_t j) {
        const term_chunk c = chunks[static_cast<std::size_t>(j)];
        frame_run& run = runs[static_cast<std::size_t>(j)];
        for_binary64_series_blocks(c.first, c.count, alternating,
                                   [&run](const double* terms, std::int64_t first, std::int32_t n) { run.take(terms, first, n); });
    }, workers);
    return runs;
}

// One chunk in order: its sums by its frame's walk, the exact sums from its
// split (or term by term where it does not split).
void advance_over(const frame_run& run, const term_chunk& c, bool alternating, sums& s) {
    const term_writer terms = [alternating](std::int64_t first, std::int32_t n, double* out) {
        write_binary64_series_terms(first, n, alternating, out);
    };
    walk_run(run, c.first, c.count, terms, s);
    if (run.splits) {
        s.exact += run.exact_units();
        s.magnitudes += run.magnitude_units();
        return;
    }
    for_binary64_series_blocks(c.first, c.count, alternating, [&s](const double* t, std::int64_t, std::int32_t n) {
        for (std::int32_t m = 0; m < n; ++m) s.add_units(t[m]);
    });
}

}  // namespace

std::vector<binary64_series_row> binary64_series_rows(std::int32_t decades, bool alternating, bool use_threads,
                                                      const std::function<void(std::int32_t, std::int64_t)>& progress) {
    std::vector<binary64_series_row> rows;
    if (decades <= 0) return rows;
    const std::int64_t last = decade_end(decades);
    SUMERR_REQUIRE(last <= binary64_series_shortcut_limit);
    rows.resize(static_cast<std::size_t>(decades));
    const std::int64_t workers = use_threads ? processors_available() : 1;

    // The plain steps up to prefix_end, each row ending there read off.
    sums s;
    binary64_kahan kahan;
    const std::int64_t prefix_end = std::min(last, plain_until);
    std::int32_t k = 1;
    for (std::int64_t next = 1; next <= prefix_end;) {
        const std::int64_t to = std::min(prefix_end, decade_end(k));
        plain_steps(next, to, alternating, s, kahan);
        next = to + 1;
        if (to == decade_end(k)) rows[static_cast<std::size_t>(k++ - 1)] = row_of(s, kahan);
    }

    // Beyond it the chunks: their frames side by side, then in order.
    const chunking c = chunks_of(prefix_end + 1, last, k);
    const std::vector<frame_run> runs = frames_of(c.chunks, alternating, workers);
    std::vector<unit_count> exact_before(c.chunks.size());
    std::vector<sums> at_row_end(static_cast<std::size_t>(decades));
    for (std::size_t j = 0; j < c.chunks.size(); ++j) {
        exact_before[j] = s.exact;
        advance_over(runs[j], c.chunks[j], alternating, s);
        if (c.ends_row[j] != 0) at_row_end[static_cast<std::size_t>(c.ends_row[j] - 1)] = s;
    }
    const std::vector<binary64_kahan> kahan_ends = kahan_over_chunks(c.chunks, exact_before, unit, kahan, alternating, workers);
    for (std::size_t j = 0; j < c.chunks.size(); ++j) {
        if (c.ends_row[j] == 0) continue;
        const auto r = static_cast<std::size_t>(c.ends_row[j] - 1);
        rows[r] = row_of(at_row_end[r], kahan_ends[j]);
    }

    std::vector<std::int64_t> counts;
    for (std::int32_t r = 1; r <= decades; ++r) counts.push_back(decade_end(r));
    const std::vector<double> pairwise = binary64_series_pairwise_sums(counts, alternating, workers);
    for (std::int32_t r = 1; r <= decades; ++r) {
        rows[static_cast<std::size_t>(r - 1)].pairwise = pairwise[static_cast<std::size_t>(r - 1)];
        if (progress) progress(r, decade_end(r));
    }
    return rows;
}
