// The alternating chains taken arithmetically once s is settled, against
// the binary32 steps of every term over the same stretch, and the whole
// pass against its plain path.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/series/series.h"
#include "engine/series/series_settled.h"
#include "support/build_kind.h"

namespace {

std::uint32_t bits(binary32 v) { return std::bit_cast<std::uint32_t>(v); }

// The first index of the run after the one holding index k.
std::int32_t next_run_start(std::int32_t k) { return last_index_of(static_cast<binary32>(k)) + 1; }

// From s and c at index `from`, the arithmetic path over from..last against
// every term's binary32 steps over what it took; returns how many terms it
// took.
std::int64_t expect_settled_equals_steps(binary32 s, binary32 c, std::int32_t from, std::int32_t last) {
    chain_state fast;
    fast.s = s;
    fast.c = c;
    fast.last_c_change = fast.last_s_change = from - 1;
    chain_state plain = fast;
    const std::int32_t next = advance_settled_alternating(fast, from, last);
    term_runs runs;
    for (std::int32_t i = from; i < next;) {
        i = fill_runs(i, next - 1, runs);
        advance_chains(plain, runs, true, evaluation::term_by_term);
    }
    EXPECT_EQ(bits(fast.s), bits(plain.s));
    EXPECT_EQ(bits(fast.c), bits(plain.c));
    EXPECT_EQ(fast.last_s_change, plain.last_s_change);
    EXPECT_EQ(fast.last_c_change, plain.last_c_change);
    return next - from;
}

// Corrections of either sign, in the middle of their binade, near its top
// and its bottom (the frame check stops the path there, or it never
// starts), and of magnitudes that put ties in one run of a few hundred or
// one of tens of thousands, over stretches in the binades of spacing 4 to
// 64, ending mid-binade or past it.
TEST(SeriesSettled, EqualsTheStepsOfEveryTerm) {
    const binary32 s = 0.6931375f;
    const struct {
        binary32 c;
        int takes;  // the arithmetic path takes terms: 1 surely, 0 never, -1 as the frame allows
    } corrections[] = {{9.6540189e-06f, 1},
                       {-9.6540189e-06f, 1},
                       {std::ldexp(1.0f, -17) * (2.0f - std::ldexp(1.0f, -12)), -1},
                       {-std::ldexp(1.0f, -17) * (1.0f + std::ldexp(1.0f, -14)), -1},
                       {std::ldexp(1.0f, -17), 0},
                       {3.1e-7f, 1},
                       {2.4e-3f, 1}};
    const struct {
        std::int32_t from, last;
    } stretches[] = {{next_run_start((1 << 25) + 5), (1 << 25) + 300000},
                     {next_run_start(1 << 26), (1 << 26) + 300000},
                     {next_run_start(100000000), 100000000 + 200000},
                     {next_run_start((1 << 27) - 100000), (1 << 27) + 100000},
                     {next_run_start(999000000), 1000000000}};
    for (const auto& k : corrections) {
        for (const auto& r : stretches) {
            SCOPED_TRACE("c " + std::to_string(k.c) + ", terms " + std::to_string(r.from) + ".." + std::to_string(r.last));
            const std::int64_t taken = expect_settled_equals_steps(s, k.c, r.from, r.last);
            if (k.takes == 1) {
                EXPECT_GT(taken, 0);
            } else if (k.takes == 0) {
                EXPECT_EQ(taken, 0);
            }
        }
    }
}

// Where the path must not start: terms that move s (below 2^25 the
// alternating s still moves), s at its frame's bottom, mid-run, at a
// binade's first run.
TEST(SeriesSettled, StartsOnlyWhereItsArgumentHolds) {
    chain_state st;
    st.s = 0.6931375f;
    st.c = 9.6540189e-06f;
    const chain_state before = st;
    const std::int32_t moves_s = next_run_start((1 << 24) + 1000);
    const std::int32_t mid_run = next_run_start(100000000) + 1;
    const std::int32_t binade_start = last_index_of(std::ldexp(1.0f, 27) - 8.0f) + 1;
    for (const std::int32_t i : {moves_s, mid_run, binade_start}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(advance_settled_alternating(st, i, i + 100000), i);
        EXPECT_EQ(bits(st.c), bits(before.c));
    }
    chain_state bottom = st;
    bottom.s = 0.5f;
    EXPECT_EQ(advance_settled_alternating(bottom, next_run_start(100000000), 100100000), next_run_start(100000000));
}

// The alternating table with its shortcuts, arithmetically once s is
// settled, against the same pass term by term: every row and the last
// changes, to 10^9 terms (10^8 under the sanitizers), where the settled path
// takes most of the terms.
TEST(SeriesSettled, PassEqualsTermByTerm) {
    const int decades = address_sanitizer_build || thread_sanitizer_build ? 8 : max_series_decades;
    series_pass fast(true, evaluation::shortcuts);
    series_pass plain(true, evaluation::term_by_term);
    for (int k = 1; k <= decades; ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        const series_row a = fast.next_row();
        const series_row b = plain.next_row();
        EXPECT_EQ(bits(a.compensated.sum), bits(b.compensated.sum));
        EXPECT_EQ(bits(a.compensated.correction), bits(b.compensated.correction));
        EXPECT_EQ(bits(a.ordinary), bits(b.ordinary));
        EXPECT_EQ(a.last_s_change, b.last_s_change);
        EXPECT_EQ(a.last_c_change, b.last_c_change);
    }
}

}  // namespace
