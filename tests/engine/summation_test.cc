
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "base/processor_features.h"
#include "engine/compensated_sum.h"
#include "engine/list_sums.h"
#include "engine/series/series.h"
#include "engine/trace_sink.h"
#include "engine/two_sum.h"
#include "support/binary128_library.h"
#include "support/library_text.h"

namespace {

std::uint32_t bits(binary32 v) { return bits_of(v); }

// The columns of the table of first decades, as the C library prints them.
std::string g8(binary32 v) { return library_text("%.8G", v); }
std::string e7(binary32 v) { return library_text("%.7E", v); }
std::string q21(binary128 v) { return library_text("%.21Qg", v); }

TEST(TwoSum, ErrorIsExactRemainder) {
    const binary32 tiny = 1.0e-8f;
    const two_sum_result r = two_sum(1.0f, tiny);
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(bits(r.y), bits(tiny));
}

TEST(TwoSum, OverflowGivesInfinityAndNaN) {
    const binary32 big = std::numeric_limits<binary32>::max();
    const two_sum_result r = two_sum(big, big);
    EXPECT_TRUE(std::isinf(r.x));
    EXPECT_TRUE(std::isnan(r.y));
}

// With -ffast-math style reassociation, y = (a - (x - z)) + (b - z) folds to
// 0; with contraction, a*b + c becomes one fused operation. Either would
// change these bit patterns, so the build's floating-point rules are checked
// here, in a test unit compiled with the same flags as the program.
TEST(StrictArithmetic, NoReassociationNoContraction) {
    volatile binary32 va = 1.0f, vb = 3.0e-8f;
    const two_sum_result r = two_sum(va, vb);
    EXPECT_NE(r.y, 0.0f) << "two_sum lost its error term: the build reassociates";

    // a*a - p with a = 1 + 2^-12: a*a = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11,
    // so the strict result is 0; a fused multiply-subtract gives 2^-24.
    volatile binary32 a = 1.0f + 0x1p-12f;
    const binary32 p = a * a;
    volatile binary32 a2 = a;
    const binary32 diff = a2 * a2 - p;
    EXPECT_EQ(bits(diff), bits(0.0f)) << "a*b - c was contracted into an FMA";

    // The library's own compensated sum, compiled separately.
    const binary32 terms[] = {1.0f, 1.0e-8f};
    EXPECT_EQ(bits(compensated_sum(2, terms, nullptr).correction), bits(1.0e-8f));
}

// What the trace points delivered: a step (i >= 2, x, y) or the close (0, s, c).
struct trace_event {
    std::int32_t i;
    std::uint32_t first, second;
    bool operator==(const trace_event&) const = default;
};
std::vector<trace_event> trace_events;
void record_step(std::int32_t i, binary32 x, binary32 y) { trace_events.push_back({i, bits(x), bits(y)}); }
void record_close(binary32 s, binary32 c) { trace_events.push_back({0, bits(s), bits(c)}); }
constexpr trace_sink trace_recorder{record_step, record_close};

TEST(CompensatedSum, TracePointsFireOnlyWhenTraced) {
    const binary32 t[] = {1.0f, 1.0e-8f, 2.0f};
    trace_events.clear();
    const compensated_result quiet = compensated_sum(3, t, nullptr);
    EXPECT_TRUE(trace_events.empty());
    const compensated_result traced = compensated_sum(3, t, &trace_recorder);
    const std::vector<trace_event> expected = {
        {2, bits(1.0f), bits(1.0e-8f)}, {3, bits(3.0f), bits(0.0f)}, {0, bits(3.0f), bits(1.0e-8f)}};
    EXPECT_EQ(trace_events, expected);
    EXPECT_EQ(bits(traced.sum), bits(quiet.sum));
    EXPECT_EQ(bits(traced.correction), bits(quiet.correction));
    // an untraced sum after a traced one delivers nothing and gives the same
    EXPECT_EQ(bits(compensated_sum(3, t, nullptr).sum), bits(quiet.sum));
    EXPECT_EQ(trace_events.size(), expected.size());
}

struct list_case {
    const char* name;
    std::vector<binary32> terms;
    binary32 compensated, correction, ordinary;
    binary128 exact;
};

TEST(ListSums, EdgeCases) {
    const list_case cases[] = {
        {"one term", {2.5f}, 2.5f, 0.0f, 2.5f, 2.5Q},
        {"one and 1e-8", {1.0f, 1.0e-8f}, 1.0f, 1.0e-8f, 1.0f, 1.0Q + static_cast<binary128>(1.0e-8f)},
        {"cancellation", {1.0e30f, 1.0f, -1.0e30f}, 1.0f, 1.0f, 0.0f, 1.0Q},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::int32_t>(c.terms.size());
        const compensated_result r = compensated_sum(n, c.terms.data(), nullptr);
        EXPECT_EQ(bits(r.sum), bits(c.compensated));
        EXPECT_EQ(bits(r.correction), bits(c.correction));
        EXPECT_EQ(bits(ordinary_sum_list(n, c.terms.data())), bits(c.ordinary));
        EXPECT_TRUE(exact_sum_list(n, c.terms.data()) == c.exact);
    }
}

TEST(ListSums, NegativeZeroAlone) {
    const binary32 t[] = {-0.0f};
    const compensated_result r = compensated_sum(1, t, nullptr);
    EXPECT_EQ(bits(r.sum), bits(0.0f));  // -0 + +0 is +0
    EXPECT_EQ(bits(r.correction), bits(0.0f));
    EXPECT_EQ(bits(ordinary_sum_list(1, t)), bits(-0.0f));
    EXPECT_TRUE(library_signbit(exact_sum_list(1, t)));
}

TEST(ListSums, OverflowMakesCompensatedNaN) {
    const binary32 big = std::numeric_limits<binary32>::max();
    const binary32 t[] = {big, big, 1.0f};
    const compensated_result r = compensated_sum(3, t, nullptr);
    EXPECT_TRUE(std::isnan(r.sum));
    EXPECT_TRUE(std::isnan(r.correction));
    EXPECT_TRUE(std::isinf(ordinary_sum_list(3, t)));
    EXPECT_FALSE(library_isinf(exact_sum_list(3, t)));  // binary128 has the range
}

// Negating every term negates every sum (round to nearest is symmetric).
TEST(ListSums, NegationSymmetry) {
    std::vector<binary32> t, neg;
    for (int i = 1; i <= 1000; ++i) {
        const binary32 v = std::ldexp(static_cast<binary32>(i % 17) + 0.3f, (i * 7) % 40 - 20) * (i % 3 ? 1.0f : -1.0f);
        t.push_back(v);
        neg.push_back(-v);
    }
    const compensated_result a = compensated_sum(1000, t.data(), nullptr), b = compensated_sum(1000, neg.data(), nullptr);
    EXPECT_EQ(a.sum, -b.sum);
    EXPECT_EQ(a.correction, -b.correction);
    EXPECT_EQ(ordinary_sum_list(1000, t.data()), -ordinary_sum_list(1000, neg.data()));
    EXPECT_TRUE(exact_sum_list(1000, t.data()) == -exact_sum_list(1000, neg.data()));
}

struct series_case {
    bool alternating;
    int k;
    const char *compensated, *correction, *ordinary, *exact;
};

// The four results of the first decades, at 8 significant digits and the
// exact sum at 21.
TEST(Series, FirstDecades) {
    const series_case cases[] = {
        {false, 1, "2.9289682", "-1.4901161E-07", "2.9289684", "2.92896828055381774902"},
        {false, 2, "5.1873775", "-3.5390258E-07", "5.1873779", "5.18737757578492164612"},
        {false, 3, "7.4854708", "-7.4773561E-06", "7.4854784", "7.48547092382796108723"},
        {false, 4, "9.7876062", "-6.8134686E-06", "9.7876129", "9.78760610157041810453"},
        {false, 5, "12.090146", "-7.0463622E-04", "12.090851", "12.0901461953972102492"},
        {true, 1, "0.64563495", "4.4703484E-08", "0.64563489", "0.645634934306144714355"},
        {true, 2, "0.68817216", "2.6077032E-07", "0.68817192", "0.688172183930873870850"},
        {true, 3, "0.69264746", "1.5846454E-06", "0.69264585", "0.692647432442754507065"},
        {true, 4, "0.69309717", "5.4927223E-06", "0.69309169", "0.693097183262580074370"},
    };
    std::vector<binary32> terms(100000);
    for (const series_case& c : cases) {
        SCOPED_TRACE((c.alternating ? "alternating k=" : "harmonic k=") + std::to_string(c.k));
        std::int32_t t = 1;
        for (int j = 0; j < c.k; ++j) t *= 10;
        const series_sums s = generate_series(t, c.alternating, terms.data());
        const compensated_result r = compensated_sum(t, terms.data(), nullptr);
        EXPECT_EQ(g8(r.sum), c.compensated);
        EXPECT_EQ(e7(r.correction), c.correction);
        EXPECT_EQ(g8(s.ordinary), c.ordinary);
        // %.21Qg drops trailing zeros; the table keeps them.
        std::string want = c.exact;
        while (want.back() == '0') want.pop_back();
        EXPECT_EQ(q21(s.exact), want);
    }
}

TEST(Series, TermsAsStored) {
    std::vector<binary32> terms(10);
    generate_series(10, true, terms.data());
    EXPECT_EQ(terms[0], 1.0f);
    EXPECT_EQ(terms[1], -0.5f);
    EXPECT_EQ(terms[2], 1.0f / 3.0f);
    EXPECT_EQ(terms[9], -(1.0f / 10.0f));
}

}  // namespace

namespace {

// The fused pass must give exactly the written rule: same terms, same bits;
// with four lanes, and with eight where the processor has AVX2.
void expect_fused_pass_equals_written_rule(bool wide) {
    for (bool alternating : {false, true}) {
        for (std::int32_t t : {1, 2, 3, 5, 10, 255, 256, 257, 512, 515, 768, 2047, 2048, 2049, 4099, 100000, 1000000, 10000000}) {
            SCOPED_TRACE(std::string(wide ? "wide lanes, " : "four lanes, ") +
                         (alternating ? "alternating t=" : "harmonic t=") + std::to_string(t));
            std::vector<binary32> a(static_cast<std::size_t>(t)), b(static_cast<std::size_t>(t));
            const series_sums literal = generate_series(t, alternating, a.data());
            const compensated_result comp = compensated_sum(t, a.data(), nullptr);
            // With the term array, and without one (a ring of blocks).
            for (binary32* store : {b.data(), static_cast<binary32*>(nullptr)}) {
                const series_decade fused = sum_series_decade(t, alternating, store, wide);
                EXPECT_EQ(bits(fused.sums.ordinary), bits(literal.ordinary));
                EXPECT_TRUE(fused.sums.exact == literal.exact);
                EXPECT_EQ(bits(fused.compensated.sum), bits(comp.sum));
                EXPECT_EQ(bits(fused.compensated.correction), bits(comp.correction));
            }
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(binary32)), 0);
        }
    }
}

TEST(Series, FusedPassEqualsWrittenRule) { expect_fused_pass_equals_written_rule(false); }

TEST(Series, FusedPassEqualsWrittenRuleWideLanes) {
    if (!processor_has_avx2()) GTEST_SKIP() << "the processor has no AVX2: the 8-lane code cannot run here";
    expect_fused_pass_equals_written_rule(true);
}

// The fixed-point bound is at its tightest for the last terms of 10^9: the
// smallest term must still be a multiple of 2^-53.
TEST(Series, SmallestTermFitsFixedPoint) {
    const binary32 smallest = 1.0f / static_cast<binary32>(max_series_terms);
    const double scaled = static_cast<double>(smallest) * 0x1p53;
    EXPECT_EQ(scaled, std::floor(scaled));
    EXPECT_GE(smallest, 0x1p-30f);
}

}  // namespace

namespace {

// The three sums of a data list formed side by side (the ordinary sum taken
// from the compensated sum's chain, the exact sum on the other thread)
// against each formed on its own: the same bits, on random lists with zeros
// of both signs, subnormals, cancellation, infinities, NaNs and overflow.
TEST(DataListSums, SideBySideAsOneAfterAnother) {
    const binary32 inf = std::numeric_limits<binary32>::infinity();
    const binary32 nan = std::numeric_limits<binary32>::quiet_NaN();
    const binary32 tiny = std::numeric_limits<binary32>::denorm_min();
    const std::vector<std::vector<binary32>> specials = {
        {}, {0.0f, -0.0f}, {tiny, -tiny, 0x1p-126f}, {1e30f, -1e30f}, {inf}, {inf, -inf}, {nan}, {3e38f, 3e38f, -3e38f},
    };
    std::mt19937_64 rng(77);
    for (const std::vector<binary32>& mixed : specials) {
        for (const int n : {1, 2, 9, 4000}) {
            std::vector<binary32> x(static_cast<std::size_t>(n));
            for (binary32& v : x) {
                v = std::ldexp(static_cast<binary32>(rng() >> 40), static_cast<int>(rng() % 50) - 40) * ((rng() & 1) ? 1.0f : -1.0f);
                if (!mixed.empty() && rng() % 8 == 0) v = mixed[rng() % mixed.size()];
            }
            SCOPED_TRACE(std::to_string(mixed.size()) + " kinds mixed in, " + std::to_string(n) + " values");
            const data_list_sums a = sums_of_data_list(n, x.data(), nullptr, evaluation::term_by_term);
            const data_list_sums b = sums_of_data_list(n, x.data(), nullptr, evaluation::shortcuts);
            EXPECT_EQ(bits(a.ordinary), bits(b.ordinary));
            EXPECT_EQ(bits(a.compensated.sum), bits(b.compensated.sum));
            EXPECT_EQ(bits(a.compensated.correction), bits(b.compensated.correction));
            EXPECT_EQ(std::memcmp(&a.exact, &b.exact, sizeof a.exact), 0);
        }
    }
}

}  // namespace
