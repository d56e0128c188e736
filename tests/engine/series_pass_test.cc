// The one-pass series rows against the decade-by-decade pipeline and the
// term-by-term steps, and the shortcuts of the chains at their edges, each
// checked against the binary32 steps of the rule and for the path it took.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/processor_features.h"
#include "engine/series/series.h"
#include "engine/series/series_exact.h"
#include "engine/series/series_runs.h"
#include "support/build_kind.h"

namespace {

std::uint32_t bits(binary32 v) { return std::bit_cast<std::uint32_t>(v); }

std::string series_name(bool alternating) { return alternating ? "alternating" : "harmonic"; }

std::int32_t ten_to(int k) {
    std::int32_t p = 1;
    for (int j = 0; j < k; ++j) p *= 10;
    return p;
}

// Every row of both series, 10 to 10^9 terms (10^8 under the address or the
// thread sanitizer), bit for bit as the pipeline sums each decade on its own.
TEST(SeriesPass, EveryRowEqualsTheDecadePipeline) {
    const int decades = address_sanitizer_build || thread_sanitizer_build ? 8 : max_series_decades;
    for (const bool alternating : {false, true}) {
        series_pass pass(alternating);
        for (int k = 1; k <= decades; ++k) {
            SCOPED_TRACE(series_name(alternating) + " row " + std::to_string(k));
            const series_row row = pass.next_row();
            ASSERT_EQ(row.decade, k);
            const series_decade ref = sum_series_decade(ten_to(k), alternating, nullptr);
            EXPECT_EQ(bits(row.compensated.sum), bits(ref.compensated.sum));
            EXPECT_EQ(bits(row.compensated.correction), bits(ref.compensated.correction));
            EXPECT_EQ(bits(row.ordinary), bits(ref.sums.ordinary));
            EXPECT_TRUE(row.exact == ref.sums.exact);
        }
        // The shortcuts did the work: far fewer binary32 steps than terms.
        EXPECT_LT(pass.chains().terms_stepped, std::int64_t{2000000});
    }
}

// The shortcuts against the binary32 steps of every term: rows and the
// indices at which s and c last changed, for tables of up to 10^8 terms (10^7
// under the address sanitizer); with four lanes, or with eight where the
// processor has AVX2.
void expect_shortcuts_equal_term_by_term(bool wide) {
    const int decades = address_sanitizer_build ? 7 : 8;
    for (const bool alternating : {false, true}) {
        series_pass fast(alternating, evaluation::shortcuts, wide);
        series_pass plain(alternating, evaluation::term_by_term);
        for (int k = 1; k <= decades; ++k) {
            SCOPED_TRACE(series_name(alternating) + (wide ? ", wide" : ", four lanes") + ", row " + std::to_string(k));
            const series_row b = plain.next_row();
            const series_row a = fast.next_row();
            EXPECT_EQ(bits(a.compensated.sum), bits(b.compensated.sum));
            EXPECT_EQ(bits(a.compensated.correction), bits(b.compensated.correction));
            EXPECT_EQ(bits(a.ordinary), bits(b.ordinary));
            EXPECT_TRUE(a.exact == b.exact);
            EXPECT_EQ(a.last_s_change, b.last_s_change);
            EXPECT_EQ(a.last_c_change, b.last_c_change);
        }
        EXPECT_EQ(plain.chains().terms_stepped, ten_to(decades));
    }
}

constexpr const char* no_wide_lanes = "the processor has no AVX2: the 8-lane code cannot run here";

TEST(SeriesPass, ShortcutsEqualTermByTerm) { expect_shortcuts_equal_term_by_term(false); }

TEST(SeriesPass, ShortcutsEqualTermByTermWideLanes) {
    if (!processor_has_avx2()) GTEST_SKIP() << no_wide_lanes;
    expect_shortcuts_equal_term_by_term(true);
}

// Where the sums stop moving, as measured term by term: the harmonic running
// sum last changes at 2^21 - 1 and its correction before 2^24, after which
// both are settled; the alternating running sum last changes at 2^25 - 1,
// its correction never stops.
TEST(SeriesPass, WhereTheSumsStopMoving) {
    const int decades = address_sanitizer_build ? 7 : 8;
    series_pass harmonic(false), alternating(true);
    series_row h{}, a{};
    for (int k = 1; k <= decades; ++k) {
        h = harmonic.next_row();
        a = alternating.next_row();
    }
    EXPECT_EQ(h.last_s_change, (1 << 21) - 1);
    if (decades >= 8) {
        EXPECT_EQ(h.last_c_change, 15896961);
        EXPECT_TRUE(harmonic.chains().settled);
        EXPECT_EQ(a.last_s_change, (1 << 25) - 1);
        EXPECT_EQ(a.last_c_change, ten_to(decades));
    }
}

// The exact sum of any range equals the sum of its terms one at a time, in
// fixed point, also across the first runs after 2^24 and a split run.
TEST(SeriesExact, RangesEqualTermByTerm) {
    const struct {
        std::int32_t a, b;
    } ranges[] = {{1, 1}, {1, 10}, {2, 3}, {(1 << 24) - 5, (1 << 24) + 50}, {100000000 - 77, 100000000 + 3},
                  {(1 << 26) - 1000, (1 << 26) + 1000}, {1000000000 - 200, 1000000000}};
    for (const auto& r : ranges) {
        for (const bool alternating : {false, true}) {
            SCOPED_TRACE(series_name(alternating) + " " + std::to_string(r.a) + ".." + std::to_string(r.b));
            std::int64_t expected = 0;
            for (std::int32_t i = r.a; i <= r.b; ++i) {
                const binary32 term = 1.0f / static_cast<binary32>(i);
                const auto fixed = static_cast<std::int64_t>(std::ldexp(static_cast<double>(term), 53));
                expected += alternating && i % 2 == 0 ? -fixed : fixed;
            }
            EXPECT_EQ(exact_series_sum(r.a, r.b, alternating), expected);
        }
    }
}

// The runs are the maximal stretches of equal binary32(i), cut at the
// range's ends, with the magnitude of their terms: checked against the
// conversion of every index of stretches that cover the first runs after
// 2^24, every binade up to 2^30 where it begins, and the decade ends.
TEST(SeriesRuns, AreTheStretchesOfEqualBinary32) {
    const struct {
        std::int32_t from, last;
    } ranges[] = {{1, 3000},
                  {(1 << 24) - 3000, (1 << 24) + 3000},
                  {(1 << 24) + 1, (1 << 26) + 5},
                  {(1 << 27) - 5000, (1 << 27) + 5000},
                  {(1 << 28) - 5000, (1 << 28) + 5000},
                  {(1 << 29) - 5000, (1 << 29) + 5000},
                  {100000000 - 4, 100000000 + 4},
                  {100000000 + 1, 100000000 + 700},
                  {1000000000 - 5000, 1000000000}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.from) + ".." + std::to_string(r.last));
        term_runs runs;
        std::int32_t i = r.from;
        std::int64_t checked = 0;
        while (i <= r.last) {
            const std::int32_t next = fill_runs(i, r.last, runs);
            ASSERT_GT(runs.size, 0);
            for (int k = 0; k < runs.size; ++k) {
                ASSERT_EQ(runs.first[k], i);
                ASSERT_GE(runs.count[k], 1);
                const binary32 v = static_cast<binary32>(runs.first[k]);
                const std::int32_t end = runs.first[k] + runs.count[k] - 1;
                ASSERT_EQ(bits(runs.magnitude[k]), bits(1.0f / v));
                for (std::int32_t j = runs.first[k]; j <= end; ++j) ASSERT_EQ(static_cast<binary32>(j), v) << j;
                // Maximal: the neighbours outside the run differ, unless the range cut it.
                if (runs.first[k] > r.from) {
                    ASSERT_NE(static_cast<binary32>(runs.first[k] - 1), v);
                }
                ASSERT_GE(last_index_of(v), end);
                if (end < r.last) {
                    ASSERT_NE(static_cast<binary32>(end + 1), v);
                    ASSERT_EQ(last_index_of(v), end);
                }
                checked += runs.count[k];
                i = end + 1;
            }
            ASSERT_EQ(next, i);
            for (int k = runs.size; k < runs.size + term_runs::padding; ++k) ASSERT_EQ(runs.count[k], 0);
        }
        EXPECT_EQ(checked, std::int64_t{r.last} - r.from + 1);
    }
}

// One run of `count` terms of one magnitude from index `first`.
struct run_spec {
    binary32 magnitude;
    std::int32_t first;
    std::int32_t count;
};

term_runs make_runs(const std::vector<run_spec>& specs) {
    term_runs runs;
    for (const run_spec& r : specs) {
        runs.magnitude[runs.size] = r.magnitude;
        runs.first[runs.size] = r.first;
        runs.count[runs.size] = r.count;
        ++runs.size;
    }
    return runs;
}

struct chain_case {
    const char* name;
    bool alternating;
    binary32 s, c;  // the state the runs start from
    std::vector<run_spec> runs;
    bool stepped;   // whether some term must take the binary32 steps
};

// Each case starts from a crafted state with runs of non-increasing
// magnitude, and must end with the bits of the binary32 steps, by the path
// it names: taken whole in the frames, or (some of it) stepped; with four
// lanes, or with eight where the processor has AVX2.
void expect_shortcut_edges_equal_the_steps(bool wide) {
    const binary32 u1 = 0x1p-23f;  // ulp(1)
    const binary32 wide_c = 0x1.8p-10f;  // a correction with room for long runs
    const chain_case cases[] = {
        // s = 1 + u; 1 + u + u/2 is halfway: the step goes to the even 1 + 2u.
        {"tie in the running sum", false, 1.0f + u1, wide_c, {{0x1p-24f, 3, 3}}, true},
        // K = 0 and the error, 2^-25 + 2^-44, is 2^18 + 1/2 units of
        // c = 1.5 * 2^-20 (unit 2^-43): halfway in the correction's frame.
        // One term is taken whole, to the even neighbour; a run of several
        // goes to the steps.
        {"tie in the correction, even", false, 1.5f, 0x1.8p-20f, {{0x1p-25f + 0x1p-44f, 3, 1}}, false},
        {"tie in the correction, odd", false, 1.5f, 0x1.8p-20f + 0x1p-43f, {{0x1p-25f + 0x1p-44f, 3, 1}}, false},
        {"tie in the correction, g = -1/2, negative term", true, 1.5f, 0x1.8p-20f + 0x1p-43f,
         {{0x1p-25f + 0x3p-44f, 4, 1}}, false},
        {"tie in the correction, a run of three", true, 1.5f, 0x1.8p-20f + 0x1p-43f, {{0x1p-25f + 0x1p-44f, 3, 3}},
         true},
        // s = 2 - u: four steps of u cross 2 upwards.
        {"binade crossing up", false, 2.0f - u1, wide_c, {{u1, 3, 4}}, true},
        // s = 1 and a negative term of 3/8 u: below 1 the spacing is u/2, and
        // 1 - 3u/8 rounds to 1 - u/2, where the frame of s would stay at 1.
        {"binade crossing down at the bottom", true, 1.0f, wide_c, {{0.375f * u1, 4, 1}}, true},
        // The same term positive stays in the frame: 1 + 3u/8 rounds to 1.
        {"at the bottom, moving up", true, 1.0f, wide_c, {{0.375f * u1, 5, 1}}, false},
        // s = 1 + u, alternating terms from a negative one: 1 + u - 3u < 1.
        {"binade crossing down, alternating", true, 1.0f + u1, wide_c, {{3.0f * u1, 2, 3}}, true},
        // c = 2^-20 (its bottom), the error -u/4 = -2^-25 takes it below.
        {"correction crossing down", false, 1.5f, 0x1p-20f, {{0.75f * u1, 3, 1}}, true},
        {"harmonic runs inside the frames", false, 1.5f, wide_c,
         {{0x1.23456p-12f, 3, 97}, {0x1.10203p-13f, 100, 63}}, false},
        {"alternating runs, odd and even counts, from odd and even indices", true, 1.5f, wide_c,
         {{0x1.23456p-12f, 3, 5}, {0x1.20301p-12f, 8, 4}, {0x1.10305p-12f, 12, 3}, {0x1.08107p-12f, 15, 2}},
         false},
        {"a run that leaves the frame", false, 1.5f, wide_c, {{0x1p-2f, 3, 3}}, true},
        {"a run too long for a frame", false, 1.5f, wide_c, {{0x1p-2f, 3, 5}}, true},
        {"zero correction", false, 1.5f, 0.0f, {{0x1.23456p-12f, 3, 4}}, true},
        // The longest runs the shortcuts take, a move of 2330 spacings a term.
        {"harmonic runs of the longest length inside the frames", false, 1.5f, wide_c,
         {{0x1.23456p-12f, 3, longest_run}, {0x1.10203p-13f, 3 + longest_run, longest_run}}, false},
        {"alternating runs of the longest length inside the frames", true, 1.5f, wide_c,
         {{0x1.23456p-12f, 3, longest_run}, {0x1.10203p-13f, 3 + longest_run, longest_run - 1}}, false},
        // The largest move a term may make (x = 2^22 spacings of s just below
        // 4) over the longest run: its count times its move is formed in
        // int32, 2^31 - 2^22, and the run leaves the frame: the steps.
        {"the longest run with the largest move", false, 4.0f - 2 * u1, wide_c, {{1.0f, 3, longest_run}}, true},
    };
    for (const chain_case& c : cases) {
        SCOPED_TRACE(c.name);
        const term_runs runs = make_runs(c.runs);
        chain_state plain;
        plain.s = c.s;
        plain.c = c.c;
        advance_chains(plain, runs, c.alternating, evaluation::term_by_term);
        SCOPED_TRACE(wide ? "wide lanes" : "four lanes");
        chain_state fast;
        fast.s = c.s;
        fast.c = c.c;
        advance_chains(fast, runs, c.alternating, evaluation::shortcuts, wide);
        EXPECT_EQ(bits(fast.s), bits(plain.s)) << fast.s << " " << plain.s;
        EXPECT_EQ(bits(fast.c), bits(plain.c)) << fast.c << " " << plain.c;
        EXPECT_EQ(fast.last_s_change, plain.last_s_change);
        EXPECT_EQ(fast.last_c_change, plain.last_c_change);
        EXPECT_FALSE(fast.settled);
        if (c.stepped) {
            EXPECT_GT(fast.terms_stepped, 0);
        } else {
            EXPECT_EQ(fast.terms_stepped, 0);
            EXPECT_EQ(fast.runs_in_frames, runs.size);
        }
    }
}

TEST(SeriesChains, ShortcutEdgesEqualTheSteps) { expect_shortcut_edges_equal_the_steps(false); }

TEST(SeriesChains, ShortcutEdgesEqualTheStepsWideLanes) {
    if (!processor_has_avx2()) GTEST_SKIP() << no_wide_lanes;
    expect_shortcut_edges_equal_the_steps(true);
}

// The chains settle when the next magnitude is below a quarter of the ulp of
// both s and c, not at a quarter: at a quarter of ulp(1) below 1, s = 1
// moves (1 - u/4 is halfway in the finer spacing below 1, and goes to 1: the
// step is taken, the chains do not settle).
TEST(SeriesChains, SettleBelowAQuarterUlp) {
    const binary32 u1 = 0x1p-23f;
    const struct {
        const char* name;
        binary32 s, c, x;
        bool settles;
    } cases[] = {
        {"below a quarter of both", 1.0f, 1.0f, 0.99f * 0.25f * u1, true},
        {"a quarter of ulp(s)", 1.0f, 1.0f, 0.25f * u1, false},
        {"a quarter of ulp(c)", 1.0f, 0x1p-3f, 0x1p-28f, false},
        {"below ulp(s) / 4, not below ulp(c) / 4", 1.0f, 0x1p-10f, 0.2f * u1, false},
        {"zero correction", 1.0f, 0.0f, 0.2f * u1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const term_runs runs = make_runs({{c.x, 2, 3}, {c.x, 5, 1}});
        chain_state fast, plain;
        fast.s = plain.s = c.s;
        fast.c = plain.c = c.c;
        advance_chains(fast, runs, true, evaluation::shortcuts);
        advance_chains(plain, runs, true, evaluation::term_by_term);
        EXPECT_EQ(fast.settled, c.settles);
        EXPECT_EQ(bits(fast.s), bits(plain.s));
        EXPECT_EQ(bits(fast.c), bits(plain.c));
        if (c.settles) {
            // Settled: neither moves, as the steps confirm.
            EXPECT_EQ(bits(plain.s), bits(c.s));
            EXPECT_EQ(bits(plain.c), bits(c.c));
            EXPECT_EQ(plain.last_s_change, 0);
            EXPECT_EQ(plain.last_c_change, 0);
        }
    }
}

}  // namespace
