// The ordinary sum of both series by ranges of one step against the plain
// term loop of its tracker, field by field, in every format: at every
// decade, at many counts that cut ranges anywhere, with the ranges taken
// from the second term on (so that they meet every binade's edge and every
// tie the 16-bit formats' short terms give), far beyond the settling point,
// and the stopping points.
#include <algorithm>
#include <limits>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/shortcuts/ordinary_series.h"

namespace {

template <class F>
struct named {
    using format = F;
    static constexpr const char* name = F::policy.facts().name;
};

template <class T>
class OrdinarySeriesByRanges : public ::testing::Test {};
using formats = ::testing::Types<named<binary16_arithmetic>, named<bfloat16_arithmetic>, named<binary32_arithmetic>,
                                 named<binary64_arithmetic>, named<e4m3_arithmetic>, named<e5m2_arithmetic>,
                                 named<tf32_arithmetic>>;
struct format_names {
    template <class T>
    static std::string GetName(int) {
        return T::name;
    }
};
TYPED_TEST_SUITE(OrdinarySeriesByRanges, formats, format_names);

void expect_same_states(const std::vector<ordinary_series_state>& got, const std::vector<ordinary_series_state>& want,
                        const std::vector<std::int64_t>& ends) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE("after " + std::to_string(ends[k]) + " terms");
        EXPECT_EQ(bits_of(got[k].value), bits_of(want[k].value));
        EXPECT_EQ(got[k].changed, want[k].changed);
        EXPECT_EQ(got[k].absorbed, want[k].absorbed);
        EXPECT_TRUE(got[k].partials.value() == want[k].partials.value());
    }
}

std::vector<std::int64_t> decades_to(int last) {
    std::vector<std::int64_t> ends;
    for (std::int64_t n = 10; ends.size() < static_cast<std::size_t>(last); n *= 10) ends.push_back(n);
    return ends;
}

// Counts that cut ranges anywhere: a fixed seed, printed where a case fails.
std::vector<std::int64_t> scattered_ends(std::int64_t last, int count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> pick(1, last);
    std::vector<std::int64_t> ends{1, 2, 3, last};
    for (int k = 0; k < count; ++k) ends.push_back(pick(random));
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

TYPED_TEST(OrdinarySeriesByRanges, AgreesWithTheTermLoopAtEveryDecade) {
    using F = typename TypeParam::format;
    const auto ends = decades_to(8);
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        expect_same_states(ordinary_series<F>(alternating, ends, evaluation::shortcuts),
                           ordinary_series<F>(alternating, ends, evaluation::term_by_term), ends);
    }
}

// binary64's sums keep moving: the loop to 10^9 (about 4 s a series) reaches
// well into the ranges of both (they begin near 1.7 x 10^7 terms on the
// harmonic series, 2.7 x 10^8 on the alternating one), one test a series.
void expect_binary64_to_ten_to_the_nine(bool alternating) {
    const auto ends = decades_to(9);
    expect_same_states(ordinary_series<binary64_arithmetic>(alternating, ends, evaluation::shortcuts),
                       ordinary_series<binary64_arithmetic>(alternating, ends, evaluation::term_by_term), ends);
}
TEST(OrdinarySeriesBinary64, HarmonicAsTheTermLoopTo10To9) {
    expect_binary64_to_ten_to_the_nine(false);
}
TEST(OrdinarySeriesBinary64, AlternatingAsTheTermLoopTo10To9) {
    expect_binary64_to_ten_to_the_nine(true);
}

// Ranges from the second term on: every binade's edge the sum crosses on
// its way, the 16-bit formats' ties of either parity (their terms have 8
// and 11 bits), the pairs that straddle a range's end, and counts that end
// inside ranges.
TYPED_TEST(OrdinarySeriesByRanges, RangesFromTheSecondTermAsTheTermLoop) {
    using F = typename TypeParam::format;
    constexpr unsigned seed = 20270103;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto ends = scattered_ends(3'000'000, 300, seed);
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        const auto plain = ordinary_series_term_by_term<F>(alternating, ends);
        for (const double shortest : {0.0, ordinary_series_shortest_range(alternating)}) {
            SCOPED_TRACE("ranges from length " + std::to_string(shortest));
            expect_same_states(ordinary_series_by_ranges<F>(alternating, ends, shortest), plain, ends);
            expect_same_states(ordinary_series_by_ranges<F>(alternating, {ends.back()}, shortest), {plain.back()},
                               {ends.back()});
        }
    }
}

// The walk from states at a frame's edges against the loop from the same
// state: a binade's edge crossed inside a range (up on the harmonic series,
// either way on the alternating one), the frame's lowest significand where
// the spacing below halves, the ties of either parity that settle binary32's
// and binary64's harmonic sums, and a 16-bit format's runs of equal terms
// with their many ties.
struct edge_case {
    const char* name;
    bool alternating;
    std::int64_t taken;  // terms before the state
    double sum;          // its value
    std::int64_t count;  // terms walked from it
};

// `terms`: another format's terms summed in F (--accumulate).
template <class F>
void expect_walk_from(const edge_case& c, const series_term_rule& terms = {}) {
    SCOPED_TRACE(c.name);
    ordinary_series_start<F> from;
    from.terms = terms;
    from.sum.start(static_cast<typename F::value>(c.sum));
    from.sum.changed = c.taken;
    from.taken = c.taken;
    std::vector<std::int64_t> ends = scattered_ends(c.count, 40, 7);
    for (auto& end : ends) end += c.taken;
    const auto plain = ordinary_series_term_by_term<F>(c.alternating, ends, from);
    expect_same_states(ordinary_series_by_ranges<F>(c.alternating, ends, 0, from), plain, ends);
    expect_same_states(ordinary_series_by_ranges<F>(c.alternating, {ends.back()}, 0, from), {plain.back()},
                       {ends.back()});
}

TEST(OrdinarySeriesEdges, AsTheTermLoopFromTheSameState) {
    constexpr std::int64_t stop64 = std::int64_t{1} << 48, stop32 = std::int64_t{1} << 21;
    // The spacings: of [16, 32) (that of [32, 64) is twice it), of [1/2, 1), of [8, 16) in binary32.
    // 34.122035668047872 and 15.403682708740234, where the sums stop, have
    // even significands (the ties at 2^48 and 2^21 land there or stay).
    const double w48 = 0x1p-48, w53 = 0x1p-53, w20 = 0x1p-20;
    const double stop_alt = 0.69314718056081404;  // where binary64's alternating sum stops: even too
    const edge_case binary64_cases[] = {
        {"binary64: up across 32 inside a range", false, 1'000'000'000'000, 32 - 1e6 * w48, 100'000},
        {"binary64: ranges of one step up to the tie at 2^48", false, stop64 - 1'000'000,
         34.122035668047872 - 1e6 * 2 * w48 + 2 * w48, 2'000'000},
        {"binary64: the tie at 2^48, odd significand", false, stop64 - 1, 34.122035668047872 - 2 * w48, 1000},
        {"binary64: the tie at 2^48, even significand", false, stop64 - 1, 34.122035668047872 - 4 * w48, 1000},
        {"binary64 alternating: up across 1 to an odd multiple", true, 1'000'000'000'000, 1 - 4 * w53, 100'000},
        {"binary64 alternating: up across 1 to an even multiple", true, 1'000'000'000'000, 1 - 3 * w53, 100'000},
        {"binary64 alternating: at 1/2, the spacing below halves", true, 1'000'000'000'000, 0.5, 100'000},
        {"binary64 alternating: one spacing above 1/2", true, 1'000'000'000'000, 0.5 + w53, 100'000},
        {"binary64 alternating: down across 1/2", true, 1'000'000'000'001, 0.5 + 2 * w53, 100'000},
        // Beyond 2^53 the indices round (pairs of equal terms); at 2^54 the
        // term is half the spacing, a tie that settles the sum or moves it.
        {"binary64 alternating: across 2^53", true, (std::int64_t{1} << 53) - 100'000, stop_alt, 200'000},
        {"binary64 alternating: the tie at 2^54, even significand", true, (std::int64_t{1} << 54) - 100'000,
         stop_alt, 200'000},
        {"binary64 alternating: the tie at 2^54, odd significand", true, (std::int64_t{1} << 54) - 100'000,
         stop_alt + w53, 200'000},
    };
    for (const auto& c : binary64_cases) expect_walk_from<binary64_arithmetic>(c);
    const edge_case binary32_cases[] = {
        {"binary32: up across 16 inside a range", false, stop32 / 2, 16 - 100 * w20, 100'000},
        {"binary32: the tie at 2^21, even significand", false, stop32 - 1, 15.403682708740234, 1000},
        {"binary32: the tie at 2^21, odd significand", false, stop32 - 1, 15.403682708740234 + w20, 1000},
        {"binary32 alternating: runs of equal terms from 2^24", true, std::int64_t{1} << 24, 0.75, 100'000},
    };
    for (const auto& c : binary32_cases) expect_walk_from<binary32_arithmetic>(c);
    expect_walk_from<binary16_arithmetic>({"binary16: runs and ties across 1/4", false, 3000, 0.25 - 0x1p-11, 5000});
    expect_walk_from<bfloat16_arithmetic>({"bfloat16 alternating: runs about 1/64", true, 300, 0x1p-6 + 0x1p-13, 5000});
}

// Beyond the settling point only the absorbed count and the partials move:
// the state after 10^15 terms is the loop's state past the point with every
// later term absorbed at the settled value. (binary64's settles only after
// 2^48 terms: its stopping point's test below holds its record at 10^15.)
template <class T>
class OrdinarySeriesSettled : public ::testing::Test {};
using settling_formats =
    ::testing::Types<named<binary16_arithmetic>, named<bfloat16_arithmetic>, named<binary32_arithmetic>,
                     named<e4m3_arithmetic>, named<e5m2_arithmetic>, named<tf32_arithmetic>>;
TYPED_TEST_SUITE(OrdinarySeriesSettled, settling_formats, format_names);

TYPED_TEST(OrdinarySeriesSettled, ReachesTheLongestCount) {
    using F = typename TypeParam::format;
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        // Past each settling point (binary32's alternating sum settles after 2^25 terms).
        constexpr std::int64_t reach = std::is_same_v<F, binary32_arithmetic> ? 40'000'000 : 1'000'000;
        auto want = ordinary_series_term_by_term<F>(alternating, {reach}).back();
        want.absorbed += ordinary_series_longest - reach;
        want.partials.add_repeated(want.value, ordinary_series_longest - reach);
        expect_same_states(ordinary_series<F>(alternating, {ordinary_series_longest}, evaluation::shortcuts), {want},
                           {ordinary_series_longest});
    }
}

struct stop_case {
    bool alternating;
    std::int64_t last_change;
    double value;
};

template <class F>
void expect_stop(const stop_case& c) {
    SCOPED_TRACE(std::string(F::policy.facts().name) + (c.alternating ? " alternating" : " harmonic"));
    const auto stop = ordinary_series_stop_of<F>(c.alternating);
    EXPECT_TRUE(stop.stops);
    EXPECT_EQ(stop.last_change, c.last_change);
    EXPECT_EQ(bits_of(stop.value), bits_of(c.value));
}

// The published stopping points of the harmonic sums (binary16 7.0859375,
// bfloat16 5.0625, binary32 15.403683 after 2^21 terms, binary64 34.122035
// 66804787 after 2^48 terms), and where the alternating ones stop; each
// that the term loop reaches is its loop's (the decades above hold the
// loop's record at 10^8, long after each of these).
TEST(OrdinarySeriesStop, IsThePublishedPointAndTheTermLoops) {
    expect_stop<binary16_arithmetic>({false, 512, 7.0859375});
    expect_stop<bfloat16_arithmetic>({false, 64, 5.0625});
    expect_stop<binary32_arithmetic>({false, (std::int64_t{1} << 21) - 1, 15.403682708740234});
    expect_stop<binary64_arithmetic>({false, std::int64_t{1} << 48, 34.122035668047872});
    expect_stop<binary16_arithmetic>({true, 4095, 0.6962890625});
    expect_stop<bfloat16_arithmetic>({true, 511, 0.6796875});
    expect_stop<binary32_arithmetic>({true, (std::int64_t{1} << 25) - 1, 0.693137526512146});
    expect_stop<binary64_arithmetic>({true, (std::int64_t{1} << 54) - 1, 0.69314718056081404});
    // e4m3's sums become NaN at its first NaN term, 465, and stay so.
    expect_stop<e4m3_arithmetic>({false, 465, std::numeric_limits<double>::quiet_NaN()});
    expect_stop<e4m3_arithmetic>({true, 465, std::numeric_limits<double>::quiet_NaN()});
    expect_stop<e5m2_arithmetic>({false, 4, 2});
    expect_stop<e5m2_arithmetic>({true, 15, 0.75});
    expect_stop<tf32_arithmetic>({false, 512, 7.0859375});
    expect_stop<tf32_arithmetic>({true, 4095, 0.6962890625});
    const auto loop = [](auto f, bool alternating) {
        using F = decltype(f);
        const auto stop = ordinary_series_stop_of<F>(alternating);
        const auto state = ordinary_series_term_by_term<F>(alternating, {2 * stop.last_change + 10}).back();
        EXPECT_EQ(state.changed, stop.last_change);
        EXPECT_EQ(bits_of(state.value), bits_of(stop.value));
    };
    // binary64's harmonic sum beyond its stop: every term before it changed
    // the sum (the first absorbed one settles it), none after.
    const auto far =
        ordinary_series<binary64_arithmetic>(false, {ordinary_series_longest}, evaluation::shortcuts).back();
    EXPECT_EQ(far.changed, std::int64_t{1} << 48);
    EXPECT_EQ(far.absorbed, ordinary_series_longest - (std::int64_t{1} << 48));
    EXPECT_EQ(bits_of(far.value), bits_of(34.122035668047872));
    for (const bool alternating : {false, true}) {
        loop(binary16_arithmetic{}, alternating);
        loop(bfloat16_arithmetic{}, alternating);
        loop(binary32_arithmetic{}, alternating);
        loop(e4m3_arithmetic{}, alternating);
        loop(e5m2_arithmetic{}, alternating);
        loop(tf32_arithmetic{}, alternating);
    }
}

// The terms of another format summed in F (--accumulate), by ranges and by
// the term loop from the same state: bfloat16's and tf32's terms in
// binary64 where whole runs of them are ties (a_i / w = K + 1/2: bfloat16's
// 2^-42 binade, tf32's 2^-39 one, about 29 and 34 in the sum), from
// significands of either parity; bfloat16's in binary32 across a binade of
// the sum; e4m3's in binary16 into its NaN terms.
TEST(OrdinarySeriesEdges, AnotherFormatsTermsAsTheTermLoop) {
    const double w48 = 0x1p-48;
    const series_term_rule bfloat16_terms = term_rule_of(number_format::bf16);
    for (const edge_case& c : {
             edge_case{"bfloat16 in binary64: ties, even S", false, 2'293'529'311'672, 29 + 64 * w48, 3'000'000},
             edge_case{"bfloat16 in binary64: ties, odd S", false, 2'293'529'311'672, 29 + 65 * w48, 3'000'000},
             edge_case{"bfloat16 in binary64: tied pairs", true, 2'293'529'311'671, 0.6931 + 8 * w48, 3'000'000},
             edge_case{"bfloat16 in binary64: from the second term", true, 1, 1, 3'000'000},
         })
        expect_walk_from<binary64_arithmetic>(c, bfloat16_terms);
    expect_walk_from<binary64_arithmetic>({"tf32 in binary64: ties", false, 600'000'000'000, 27 + 3 * w48, 3'000'000},
                                          term_rule_of(number_format::tf32));
    expect_walk_from<binary32_arithmetic>({"bfloat16 in binary32: across 8", false, 1500, 8 - 0x1p-20, 3'000'000},
                                          bfloat16_terms);
    for (const bool alternating : {false, true})
        expect_walk_from<binary16_arithmetic>({"e4m3 in binary16: into its NaN terms", alternating, 1, 1, 1000},
                                              term_rule_of(number_format::e4m3));
    // Where bfloat16's terms stop binary64's harmonic sum: the term loop's
    // record from a state just before it.
    const ordinary_series_stop stop = ordinary_series_stop_of<binary64_arithmetic>(false, term_rule_of(number_format::bf16));
    EXPECT_TRUE(stop.stops);
    EXPECT_EQ(stop.last_change, 280'925'220'896'767);
}

TEST(OrdinarySeriesDomain, RefusesCountsAndStartsOutsideIt) {
    if (!preconditions_checked) GTEST_SKIP() << "this build does not check preconditions";
    using F = binary64_arithmetic;
    for (const auto how : {evaluation::shortcuts, evaluation::term_by_term}) {
        EXPECT_THROW(ordinary_series<F>(false, {10, 10}, how), precondition_failure);
        EXPECT_THROW(ordinary_series<F>(true, {100, 10}, how), precondition_failure);
        EXPECT_THROW(ordinary_series<F>(false, {0}, how), precondition_failure);
        EXPECT_THROW(ordinary_series<F>(false, {ordinary_series_longest + 1}, how), precondition_failure);
    }
    ordinary_series_start<binary16_arithmetic> between;  // 1 + 2^-11 is no binary16 number
    between.sum.start(1 + 0x1p-11f);
    between.taken = 5;
    EXPECT_THROW(ordinary_series_by_ranges<binary16_arithmetic>(false, {10}, 0, between), precondition_failure);
}

}  // namespace
