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

namespace {

std::string state_text(const sum_k3_accumulator& k) {
    char text[96];
    std::snprintf(text, sizeof text, "s1 %a u %a r %a", static_cast<double>(k.s1), static_cast<double>(k.u),
                  static_cast<double>(k.r));
    return text;
}

bool same_bits(const sum_k3_accumulator& a, const sum_k3_accumulator& b) {
    return bits_of(a.s1) == bits_of(b.s1) && bits_of(a.u) == bits_of(b.u) && bits_of(a.r) == bits_of(b.r);
}

struct sum_k3_case {
    const char* name;
    binary32 s1, u, r;
    bool alternating;
    term_runs runs;
    bool shortcut;  // whether a shortcut takes some of its terms (the skip, r's walk or the chains)
};

const binary32 nan = std::numeric_limits<binary32>::quiet_NaN();

// u and r where the chains move inside their frames, s1 at or beside the
// ties that decide whether the first pass stays; all three staying (or one
// not, by the sign of the terms or a larger magnitude later on); and
// batches outside the shortcut's domain.
const binary32 u = 2.5f, r = 0x1.3p-12f;
const sum_k3_case cases[] = {
    {"s1 + m halfway, s1 even: stays", 1.0f, u, r, false, consecutive_runs(3, {{0x1p-24f, 100}, {0x1p-25f, 50}}), true},
    {"s1 + m halfway, s1 odd: moves", 1.0f + 0x1p-23f, u, r, false, consecutive_runs(3, {{0x1p-24f, 100}}), false},
    {"s1 - m halfway below a power of two: stays", 1.0f, u, r, true,
     consecutive_runs(3, {{0x1p-25f, 101}, {0x1p-26f, 7}}), true},
    {"s1 - m beyond halfway below a power of two: moves", 1.0f, u, r, true,
     consecutive_runs(3, {{0x1.000002p-25f, 101}}), false},
    {"s1 - m beyond halfway, the harmonic series never subtracts", 1.0f, u, r, false,
     consecutive_runs(3, {{0x1.000002p-25f, 101}}), true},
    {"a later, smaller magnitude stays too", 15.403683f, u, r, false,
     consecutive_runs(1 << 24, {{0x1p-24f, 3}, {0x1.fffffep-25f, 3}, {0x1.fffffcp-25f, 3}}), true},
    {"magnitudes increasing: beyond the chains, r's walk", 15.403683f, u, r, false,
     consecutive_runs(1 << 24, {{0x1p-25f, 3}, {0x1p-24f, 3}}), true},
    {"magnitudes increasing, the alternating series", 15.403683f, u, r, true,
     consecutive_runs(1 << 24, {{0x1p-25f, 3}, {0x1p-24f, 3}}), false},
    {"a magnitude above 1", 1e30f, u, r, false, consecutive_runs(3, {{2.0f, 5}}), false},
    {"a magnitude below 2^-30: beyond the chains, r's walk", 1.0f, u, r, false, consecutive_runs(3, {{0x1p-31f, 5}}),
     true},
    {"a magnitude below 2^-30, u moving", 1.0f, 0x1p-20f, r, false, consecutive_runs(3, {{0x1p-31f, 5}}), false},
    {"r's walk meets a subnormal magnitude: the term loop from there", 15.403683f, 2.0f, 0x1.3p-12f, false,
     consecutive_runs(1 << 25, {{0x1p-26f, 3}, {0x1p-140f, 2}, {0x1p-141f, 3}}), true},
    {"r's walk would overflow: the term loop", 0x1.fffffcp127f, 0x1.fffffcp127f, 0x1.fffffep127f, false,
     consecutive_runs(3, {{0x1p-20f, 2}, {0x1p103f, 2}}), true},
    {"r negative, its sum +0: not r's walk", 15.403683f, 2.0f, -0x1p-26f, false, consecutive_runs(1 << 25, {{0x1p-26f, 1}}),
     false},
    {"r zero: not r's walk", 15.403683f, 2.0f, 0.0f, false, consecutive_runs(1 << 25, {{0x1p-26f, 3}}), false},
    {"s1 NaN", nan, u, r, false, consecutive_runs(3, {{0x1p-24f, 5}}), false},
    {"s1, u and r all stay: nothing moves", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1p-26f, 3}, {0x1.fffffep-27f, 5}}), true},
    {"r stays above but not below: the alternating series moves it", 15.403683f, 2.0f, 0.5f, true,
     consecutive_runs(1 << 25, {{0x1.000002p-26f, 3}, {0x1p-26f, 5}}), false},
    {"r stays above: the harmonic series leaves it", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1.000002p-26f, 3}, {0x1p-26f, 5}}), true},
    {"s1 and r stay, u moves", 15.403683f, 0x1.3p-12f, 0.5f, false, consecutive_runs(1 << 25, {{0x1p-26f, 3}}), true},
    {"u and r stay, s1 moves below a power of two: the alternating series", 16.0f, 24.0f, 24.0f, true,
     consecutive_runs(1 << 25, {{0x1.000002p-21f, 3}}), false},
    {"the largest magnitude is not the first", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1p-27f, 3}, {0x1p-23f, 5}}), true},
    {"a NaN magnitude after ones that stay", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1p-27f, 3}, {nan, 5}}), false},
    {"a negative magnitude, not the alternating series: stays above, moves below", 1.0f, 2.0f, 4.0f, false,
     consecutive_runs(3, {{-0x1.000002p-25f, 1}}), false},
    {"a run of the longest length the chains take", 0x1.2468acp+0f, 0x1.5560bp-15f, 0x1.3p-20f, false,
     consecutive_runs(3, {{0x1.52fcp-28f, longest_run}}), true},
    {"a run one term longer than the chains take", 0x1.2468acp+0f, 0x1.5560bp-15f, -0x1.90cea6p-40f, false,
     consecutive_runs(3, {{0x1.52fcp-28f, longest_run + 1}}), false},
    {"a run far longer than the chains take", 0x1.2468acp+0f, 0x1.5560bp-15f, -0x1.90cea6p-40f, false,
     consecutive_runs(3, {{0x1.52fcp-28f, 4095}}), false},
};

TEST(SumK3Runs, FirstPassEdgesAsTheTermLoop) {
    for (const sum_k3_case& t : cases) {
        sum_k3_run_accumulator fast;
        fast.s1 = t.s1;
        fast.u = t.u;
        fast.r = t.r;
        sum_k3_run_accumulator plain = fast;
        plain.how = evaluation::term_by_term;
        fast.add_runs(t.runs, t.alternating);
        plain.add_runs(t.runs, t.alternating);
        EXPECT_TRUE(same_bits(fast, plain)) << t.name << ": " << state_text(fast) << " against " << state_text(plain);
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
