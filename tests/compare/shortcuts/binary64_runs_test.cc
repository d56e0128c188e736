// Binary64 sums over repeated addends and runs of series terms: the frames
// against one binary64 addition per term, bit for bit.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/require.h"
#include "compare/shortcuts/binary64_runs.h"
#include "compare/methods/series_terms.h"
#include "engine/series/series_runs.h"

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

double plain_repeat(double a, double v, std::int64_t m) {
    return add_repeatedly(a, v, m, evaluation::term_by_term);
}

TEST(Binary64Runs, RepeatedAddendAtTheEdges) {
    const double u = 0x1p-48;  // the unit of [16, 32)
    struct repeat_case {
        const char* what;
        double a, v;
        std::int64_t m;
    };
    const repeat_case cases[] = {
        {"nothing added", 17.0, 1.0, 0},
        {"a zero addend", 17.0, 0.0, 1000},
        {"from zero", 0.0, 0.1, 1000},
        {"from a subnormal", 0x1p-1070, 0x1p-1074, 5000},
        {"below half a unit: absorbed", 17.0, 0.49 * u, 100000},
        {"exactly half a unit from an even A", 16.0, 0.5 * u, 1000},
        {"exactly half a unit from an odd A", 16.0 + u, 0.5 * u, 1000},
        {"a tie with an odd k0", 16.0, 3.5 * u, 100000},
        {"a tie with an even k0 from an odd A", 16.0 + u, 2.5 * u, 100000},
        {"just above half", 16.0, (0.5 + 0x1p-20) * u, 100000},
        {"up to the top of the frame", 32.0 - 1000 * u, 7.25 * u, 1000},
        {"across many binades", 1.0, 15.403682708740234, 3000000},
        {"a tie across binades", 1.0, 15.403682708740234 + 0x1p-30, 3000000},
        {"an addend larger than the sum", 1e-10, 3.0, 1000},
        {"an addend of the sum's size", 1.0, 1.0, 5000},
        {"near the top of the range", 0x1p1000, 0x1p990, 5000},
    };
    for (const repeat_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bits(add_repeatedly(c.a, c.v, c.m)), bits(plain_repeat(c.a, c.v, c.m)));
    }
}

// Sums and addends of every kind of fraction: random significands, sums at
// and near the ends of their binades, addends from far below a unit to
// beyond the sum.
TEST(Binary64Runs, RepeatedAddendAtRandom) {
    std::mt19937_64 rng(21);
    for (int n = 0; n < 4000; ++n) {
        const int e = static_cast<int>(rng() % 40) - 10;
        double a = std::ldexp(1.0 + static_cast<double>(rng() >> 12) * 0x1p-52, e);
        if (n % 4 == 1) a = std::nextafter(std::ldexp(1.0, e + 1), 0.0);
        if (n % 4 == 2) a = std::ldexp(1.0, e);
        const int shift = static_cast<int>(rng() % 70) - 60;  // v from 2^-60 a to 2^10 a
        double v = std::ldexp(a, shift);
        // Few significant bits often, so that ties and exact fractions occur.
        if (n % 3 == 0) v = std::ldexp(std::round(std::ldexp(v, 3 - std::ilogb(v))), std::ilogb(v) - 3);
        const std::int64_t m = static_cast<std::int64_t>(rng() % 3000);
        ASSERT_EQ(bits(add_repeatedly(a, v, m)), bits(plain_repeat(a, v, m)))
            << std::hexfloat << a << " + " << v << " x " << m;
    }
}

// The runs of the series from accumulators that cross a binade on the way,
// sit at its bottom or top, or start at zero.
TEST(Binary64Runs, SeriesRunsFromEveryKindOfStart) {
    struct runs_case {
        std::int32_t from, last;
    };
    const runs_case ranges[] = {
        {1, 300},                                   // one term a run
        {(1 << 24) - 100, (1 << 24) + 400},         // where the runs begin
        {(1 << 25) - 300, (1 << 25) + 300},         // a binade of runs begins
        {(1 << 27) + 17, (1 << 27) + 5000},         // longer runs, cut inside one
        {999999000, 1000000000},                    // the last of 10^9 terms
    };
    const double starts[] = {0.0, 0.5, 0.75, 1.0 - 0x1p-40, 16.0, 32.0 - 0x1p-30, 31.99999, 1e-3, 1e9};
    for (const runs_case& r : ranges) {
        for (const double start : starts) {
            for (const bool alternating : {false, true}) {
                SCOPED_TRACE(std::to_string(r.from) + ".." + std::to_string(r.last) + " from " + std::to_string(start) +
                             (alternating ? " alternating" : " harmonic"));
                double framed = start, plain = start;
                term_runs runs;
                for (std::int32_t i = r.from; i <= r.last;) {
                    i = fill_runs(i, r.last, runs);
                    framed = add_runs(framed, runs, alternating);
                    plain = add_runs(plain, runs, alternating, evaluation::term_by_term);
                    ASSERT_EQ(bits(framed), bits(plain)) << i;
                }
            }
        }
    }
}

// Outside their domains the frames are refused, in the builds that check
// preconditions; at its edge (a zero sum, no additions) they are taken.
TEST(Binary64Runs, RefuseSumsOutsideTheirDomain) {
    if (!preconditions_checked) GTEST_SKIP() << "this build does not check preconditions (the sanitizer and fuzz builds do)";
    EXPECT_THROW(add_repeatedly(-1.0, 1.0, 3), precondition_failure);
    EXPECT_THROW(add_repeatedly(1.0, -1.0, 3), precondition_failure);
    EXPECT_THROW(add_repeatedly(INFINITY, 1.0, 3), precondition_failure);
    EXPECT_THROW(add_repeatedly(1.0, 1.0, -1), precondition_failure);
    EXPECT_EQ(add_repeatedly(0.0, 0.5, 0), 0.0);
    term_runs runs;
    fill_runs(runs_begin, runs_begin + 100, runs);
    EXPECT_THROW(add_runs(NAN, runs, true), precondition_failure);
    binary32 out[4];
    EXPECT_THROW(series_terms(0, 4, false, out), precondition_failure);
    EXPECT_THROW(series_terms(max_series_index - 2, 4, false, out), precondition_failure);
    EXPECT_NO_THROW(series_terms(max_series_index - 3, 4, false, out));
}

}  // namespace
