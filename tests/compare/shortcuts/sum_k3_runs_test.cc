// SumK (K = 3) a batch of runs at a time against its term loop, bit for bit:
// over the real runs of both series from 2^24 on, from the state their first
// 2^24 - 1 terms leave; where the first pass's sum stays or moves by a tie;
// and outside the domain of the shortcut.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "compare/shortcuts/sum_k3_runs.h"
#include "engine/series/series_chain_limits.h"
#include "engine/series/series_runs.h"
#include "support/consecutive_runs.h"
#include "tests/compare/series_prefix.h"
#include "tests/compare/shortcuts/binary32_run_edges.h"

namespace {

using namespace binary32_run_edges;

std::string state_text(const sum_k3_accumulator& k) {
    char text[96];
    std::snprintf(text, sizeof text, "s1 %a u %a r %a", static_cast<double>(k.s1), static_cast<double>(k.u),
                  static_cast<double>(k.r));
    return text;
}

bool same_bits(const sum_k3_accumulator& a, const sum_k3_accumulator& b) {
    return bits_of(a.s1) == bits_of(b.s1) && bits_of(a.u) == bits_of(b.u) && bits_of(a.r) == bits_of(b.r);
}

// The edges' batches against the term loop are the harness's
// (runs_forms_test.cc); here which of them a shortcut takes, and the plain
// path stepping every term.
TEST(SumK3Runs, ShortcutsTakeTheirEdges) {
    for (const sum_k3_case& t : sum_k3_edges) {
        sum_k3_run_accumulator fast;
        fast.s1 = t.s1;
        fast.u = t.u;
        fast.r = t.r;
        sum_k3_run_accumulator plain = fast;
        plain.how = evaluation::term_by_term;
        fast.add_runs(t.runs, t.alternating);
        plain.add_runs(t.runs, t.alternating);
        std::int64_t terms = 0;
        for (int k = 0; k < t.runs.size; ++k) terms += t.runs.count[k];
        EXPECT_EQ(plain.terms_stepped, terms) << t.name;
        EXPECT_EQ(fast.terms_stepped < terms, t.shortcut) << t.name << ": " << fast.terms_stepped << " stepped";
    }
}

// Random states and batches of both series' kinds are the harness's, with
// every other runs form's (runs_forms_test.cc).

// Both series: terms 1 .. 2^24 - 1 one at a time, then their runs to past
// 2^27 in batches, each both ways from the same state and compared after
// every batch. For the harmonic series the first pass has long stayed; for
// the alternating one it moves up to 2^25, where the term loop takes over.
void expect_series_as_term_loop(bool alternating, std::int64_t most_stepped_per_64) {
    constexpr std::int32_t last = (1 << 27) + (1 << 22);
    sum_k3_run_accumulator fast = after_single_term_runs<sum_k3_run_accumulator>(alternating);
    sum_k3_run_accumulator plain = fast;
    plain.how = evaluation::term_by_term;
    term_runs runs;
    for (std::int32_t i = first_shared_run; i <= last;) {
        i = fill_runs(i, last, runs);
        fast.add_runs(runs, alternating);
        plain.add_runs(runs, alternating);
        if (!same_bits(fast, plain)) {
            ADD_FAILURE() << "after the batch from " << runs.first[0] << ": " << state_text(fast) << " against "
                          << state_text(plain);
            return;
        }
    }
    EXPECT_LT(fast.terms_stepped, plain.terms_stepped / 64 * most_stepped_per_64);
}

TEST(SumK3Runs, HarmonicSeriesAsTheTermLoop) { expect_series_as_term_loop(false, 2); }
TEST(SumK3Runs, AlternatingSeriesAsTheTermLoop) { expect_series_as_term_loop(true, 24); }

}  // namespace
