// Kahan's sum a run at a time against its term loop, bit for bit: over the
// real runs of both series from 2^24 on, from the state their first 2^24 - 1
// terms leave; from states and terms at every edge of the argument; and
// outside its domain.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "compare/shortcuts/kahan_runs.h"
#include "engine/series/series.h"
#include "engine/series/series_runs.h"
#include "tests/compare/shortcuts/binary32_run_edges.h"
#include "tests/compare/series_prefix.h"

namespace {

using namespace binary32_run_edges;

kahan_run_accumulator from_state(binary32 s, binary32 c, evaluation m) {
    kahan_run_accumulator k;
    k.s = s;
    k.c = c;
    k.how = m;
    return k;
}

std::string state_text(const kahan_accumulator& k) {
    char text[64];
    std::snprintf(text, sizeof text, "s %a c %a", static_cast<double>(k.s), static_cast<double>(k.c));
    return text;
}

// One run from (s, c) both ways, the harmonic and the alternating kind;
// returns the terms the shortcuts stepped.
std::int64_t expect_run_as_term_loop(const kahan_case& t) {
    std::int64_t stepped = 0;
    for (const bool alternating : {false, true}) {
        kahan_run_accumulator fast = from_state(t.s, t.c, evaluation::shortcuts);
        kahan_run_accumulator plain = from_state(t.s, t.c, evaluation::term_by_term);
        if (alternating) {
            fast.add_alternating_run(t.x, t.count);
            plain.add_alternating_run(t.x, t.count);
        } else {
            fast.add_run(t.x, t.count);
            plain.add_run(t.x, t.count);
        }
        EXPECT_EQ(bits_of(fast.s), bits_of(plain.s)) << t.name << (alternating ? ", alternating: " : ": ")
                                                     << state_text(fast) << " against " << state_text(plain);
        EXPECT_EQ(bits_of(fast.c), bits_of(plain.c)) << t.name << (alternating ? ", alternating: " : ": ")
                                                     << state_text(fast) << " against " << state_text(plain);
        EXPECT_EQ(plain.terms_stepped, alternating || t.count > 0 ? t.count : 0);
        stepped += fast.terms_stepped;
    }
    return stepped;
}

// The edges' runs against the term loop are the harness's
// (runs_forms_test.cc); here the plain path steps every term of them.
TEST(KahanRuns, PlainPathStepsEveryEdgeTerm) {
    for (const kahan_case& e : kahan_edges) {
        for (const kahan_case& t : {e, negated(e)}) {
            for (const bool alternating : {false, true}) {
                kahan_run_accumulator plain = from_state(t.s, t.c, evaluation::term_by_term);
                if (alternating)
                    plain.add_alternating_run(t.x, t.count);
                else
                    plain.add_run(t.x, t.count);
                EXPECT_EQ(plain.terms_stepped, alternating || t.count > 0 ? t.count : 0) << t.name;
            }
        }
    }
}

// The shortcuts take the steps they can show: a run of many steps inside
// one frame while s stays costs none, for either series (the alternating
// one's pairs cost one pair to see that the state repeats).
TEST(KahanRuns, ShortcutsTakeWholeStretches) {
    const kahan_case inside{"inside one frame", 1.5f, 0x1.8p-25f, 0x1p-40f, 1001};
    kahan_run_accumulator harmonic = from_state(inside.s, inside.c, evaluation::shortcuts);
    harmonic.add_run(inside.x, inside.count);
    EXPECT_EQ(harmonic.terms_stepped, 0);
    kahan_run_accumulator alternating = from_state(inside.s, inside.c, evaluation::shortcuts);
    alternating.add_alternating_run(inside.x, inside.count);
    EXPECT_EQ(alternating.terms_stepped, 3);
    expect_run_as_term_loop(inside);
}

// Runs far longer than any term loop that leave the state as it is,
// however many times their term is added: x below half of c's spacing; x
// exactly half of it, from an even significand (each step halfway, back to
// c).
TEST(KahanRuns, CountsBeyondThirtyTwoBits) {
    const kahan_case still[] = {
        {"absorbed", 1.0f, 0x1.8p-26f, 0x1p-51f, 1000},
        {"halfway, from an even significand", 1.0f, 0x1.000004p-26f, 0x1p-50f, 1000},
    };
    for (const kahan_case& t : still) {
        expect_run_as_term_loop(t);
        kahan_run_accumulator k = from_state(t.s, t.c, evaluation::shortcuts);
        k.add_run(t.x, std::int64_t{3} << 40);
        EXPECT_EQ(bits_of(k.s), bits_of(t.s)) << t.name;
        EXPECT_EQ(bits_of(k.c), bits_of(t.c)) << t.name;
        EXPECT_EQ(k.terms_stepped, 0) << t.name;
    }
}

// Random states and batches (single runs and batches, both series) are the
// harness's, with every other runs form's (runs_forms_test.cc).

// Both series: terms 1 .. 2^24 - 1 one at a time (every index a run of its
// own), then their runs to past 2^27 in batches, and every term by the term
// loop from the same state, compared after every batch. The harmonic
// shortcuts take a step of the term loop only where s moves (or a tie might
// move it): about one term in a hundred here (near 0 and across c's
// binades they subtract, checked, one term at a time, which is not the term
// loop's step); the alternating ones the first term of each run and one pair
// to see the state repeat, and a few more.
void expect_series_as_term_loop(bool alternating) {
    constexpr std::int32_t last = (1 << 27) + (1 << 22);
    kahan_run_accumulator fast = after_single_term_runs<kahan_run_accumulator>(alternating);
    kahan_accumulator plain = fast;
    term_runs runs;
    std::int64_t terms = 0, run_count = 0;
    for (std::int32_t i = first_shared_run; i <= last;) {
        i = fill_runs(i, last, runs);
        fast.add_runs(runs, alternating);
        for (int k = 0; k < runs.size; ++k) {
            for (std::int32_t j = runs.first[k]; j < runs.first[k] + runs.count[k]; ++j)
                plain.add(series_term(j, alternating), j);
            terms += runs.count[k];
            ++run_count;
        }
        if (bits_of(fast.s) != bits_of(plain.s) || bits_of(fast.c) != bits_of(plain.c)) {
            ADD_FAILURE() << "after the runs from " << runs.first[0] << ": " << state_text(fast) << " against "
                          << state_text(plain);
            return;
        }
    }
    EXPECT_LT(fast.terms_stepped, alternating ? 3 * run_count + terms / 64 : terms / 64);
}

TEST(KahanRuns, HarmonicSeriesAsTheTermLoop) { expect_series_as_term_loop(false); }
TEST(KahanRuns, AlternatingSeriesAsTheTermLoop) { expect_series_as_term_loop(true); }

}  // namespace
