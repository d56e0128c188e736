// The binade frame's walk of the ordinary, compensated and SumK sums against
// their plain steps, bit for bit and field by field: inside one binade, at
// ties of either parity, across a binade's edge either way, with absorbed
// terms and exact steps, where the correction's exactness is not shown, for
// terms that do not split, and a SumK out of step with the compensated sum.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/shortcuts/binade_frame.h"

namespace {

constexpr int unit = -82;

// A run after a first term `start`: its terms are 2 .. n + 1.
struct walk_case {
    std::string name;
    double start;
    std::vector<double> terms;
    int q;  // the spacing the run is split at
};

frame_sums started(double start) {
    frame_sums s;
    s.ordinary.start(start);
    s.compensated.start(start);
    s.sum_k3.start(start);
    return s;
}

frame_sums plain_steps(frame_sums s, const std::vector<double>& terms) {
    for (std::size_t j = 0; j < terms.size(); ++j) {
        const auto i = static_cast<std::int64_t>(j) + 2;
        s.ordinary.add(terms[j], i);
        s.compensated.add(terms[j], i);
        s.sum_k3.add(terms[j], i);
    }
    return s;
}

// The run taken in pieces of odd sizes, so that the vector lanes, their
// tails and the pieces' edges all take part.
frame_run run_of(const walk_case& c) {
    frame_run run(c.q, unit);
    const auto n = static_cast<std::int64_t>(c.terms.size());
    for (std::int64_t at = 0; at < n;) {
        const auto take = static_cast<std::int32_t>(std::min<std::int64_t>(n - at, 997));
        run.take(c.terms.data() + at, at + 2, take);
        at += take;
    }
    return run;
}

frame_sums walked(frame_sums s, const walk_case& c, const frame_run& run) {
    const term_writer terms = [&c](std::int64_t first, std::int32_t n, double* out) {
        for (std::int32_t j = 0; j < n; ++j) out[j] = c.terms[static_cast<std::size_t>(first - 2 + j)];
    };
    walk_run(run, 2, static_cast<std::int64_t>(c.terms.size()), terms, s);
    return s;
}

void expect_same(const frame_sums& a, const frame_sums& b) {
    EXPECT_EQ(bits_of(a.ordinary.s), bits_of(b.ordinary.s)) << a.ordinary.s << " " << b.ordinary.s;
    EXPECT_EQ(a.ordinary.absorbed, b.ordinary.absorbed);
    EXPECT_EQ(a.ordinary.changed, b.ordinary.changed);
    EXPECT_TRUE(a.ordinary.partials.value() == b.ordinary.partials.value());
    EXPECT_EQ(bits_of(a.compensated.s), bits_of(b.compensated.s));
    EXPECT_EQ(bits_of(a.compensated.c), bits_of(b.compensated.c)) << a.compensated.c << " " << b.compensated.c;
    EXPECT_EQ(a.compensated.s_changed, b.compensated.s_changed);
    EXPECT_EQ(a.compensated.c_changed, b.compensated.c_changed);
    EXPECT_EQ(bits_of(a.sum_k3.s1), bits_of(b.sum_k3.s1));
    EXPECT_EQ(bits_of(a.sum_k3.u), bits_of(b.sum_k3.u));
    EXPECT_EQ(bits_of(a.sum_k3.r), bits_of(b.sum_k3.r));
    EXPECT_EQ(bits_of(a.sum_k3.value()), bits_of(b.sum_k3.value()));
}

std::vector<double> reciprocals(std::int64_t from, std::int64_t count, bool alternating) {
    std::vector<double> t;
    for (std::int64_t i = from; i < from + count; ++i) t.push_back((alternating && i % 2 == 0 ? -1.0 : 1.0) / static_cast<double>(i));
    return t;
}

std::vector<double> times_spacing(std::initializer_list<double> multiples, int q) {
    std::vector<double> t;
    for (const double m : multiples) t.push_back(std::ldexp(m, q));
    return t;
}

// What each case must show besides the bits: whether the frame holds for
// the ordinary sum over its first segment and for the compensated sum, and
// the ties the run was cut at.
struct expectation {
    bool ordinary_by_frame;
    bool compensated_by_frame;
    std::size_t ties;
    bool splits = true;
};

void check(const walk_case& c, const expectation& e) {
    SCOPED_TRACE(c.name);
    const frame_run run = run_of(c);
    EXPECT_EQ(run.splits, e.splits);
    EXPECT_EQ(run.ties.size(), e.ties);
    const frame_sums start = started(c.start);
    expect_same(walked(start, c, run), plain_steps(start, c.terms));
    if (!run.splits) return;
    frame_sums direct = start;
    const double before = direct.ordinary.s;
    EXPECT_EQ(advance_ordinary(run, run.segments.front(), direct.ordinary), e.ordinary_by_frame);
    if (e.ordinary_by_frame) {
        EXPECT_EQ(advance_compensated(run, run.segments.front(), before, direct.ordinary.s, direct.compensated),
                  e.compensated_by_frame);
    }
}

TEST(BinadeFrame, WalksAsThePlainSteps) {
    const int q1 = -52;  // the spacing of [1, 2)
    const double w = std::ldexp(1.0, q1);
    check({"the harmonic terms from 2^20, inside [1, 2)", 1.25, reciprocals(1 << 20, 5000, false), q1}, {true, true, 0});
    check({"the alternating terms from 2^21, inside [0.5, 1)", 0.75, reciprocals(1 << 21, 4099, true), q1 - 1},
          {true, true, 0});
    // Ties: (k + 1/2) w from sums of either parity, first, inside and last.
    check({"ties of either parity", 1.0 + 6 * w,
           times_spacing({3.5, 0.25, 2.5, 1.5, 0.5, 7.25, 3.5, 2.5}, q1), q1},
          {true, true, 6});
    check({"a tie first and last", 1.0 + 7 * w, times_spacing({0.5, 3.25, 1.75, 2.5}, q1), q1}, {true, true, 2});
    check({"negative ties", 1.5, times_spacing({-3.5, -0.5, 1.25, -2.5, 0.5}, q1), q1}, {true, true, 4});
    // Terms below half the spacing (absorbed, k = 0) and exact steps (r = 0).
    check({"absorbed terms", 1.5, times_spacing({0.25, 0.375, 0.125, 0.484375, 0.3125}, q1), q1}, {true, true, 0});
    check({"exact steps", 1.5, times_spacing({3, 5, 1, 2}, q1), q1}, {true, true, 0});
    // Across the binade's edges: the sum leaves [1, 2) up, and down.
    check({"up across 2", 2.0 - 10 * w, times_spacing({3.25, 3.25, 3.25, 3.25, 3.25}, q1), q1}, {false, false, 0});
    check({"up to 2 - w, the edge inside", 2.0 - 10 * w, times_spacing({3.25, 3.25, 3.25}, q1), q1}, {true, true, 0});
    check({"down across 1", 1.0 + 4 * w, times_spacing({-2.25, -2.25, -2.25}, q1), q1}, {false, false, 0});
    check({"down to 1 + w, the edge inside", 1.0 + 5 * w, times_spacing({-2.25, -2.25}, q1), q1}, {true, true, 0});
    check({"a sum outside the spacing's binade", 2.5, reciprocals(1 << 20, 100, false), q1}, {false, false, 0});
    // The correction's additions not shown exact: |C| + n w / 2g beyond 2^53.
    check({"a correction not shown exact", 1500.0, reciprocals(300, 20000, false), -42}, {true, false, 0});
    // Terms the frame cannot split: bits below the unit, a / w too large.
    check({"a term below the unit", 1.5, times_spacing({1.25, 0x1p-40, 2.25}, q1), q1}, {false, false, 0, false});
    check({"a term too large", 1.5, {std::ldexp(3.0, -60), 0.25}, q1}, {false, false, 0, false});
}

// SumK out of step with the compensated sum (its r not +0) takes the plain
// steps, and still gives what they give.
TEST(BinadeFrame, SumKOutOfStepTakesThePlainSteps) {
    const walk_case c{"SumK out of step", 1.25, reciprocals(1 << 20, 3000, false), -52};
    const frame_run run = run_of(c);
    frame_sums start = started(c.start);
    start.sum_k3.r = 0x1p-100;
    const frame_sums after = walked(start, c, run);
    frame_sums k3_alone = start;
    EXPECT_FALSE(advance_sum_k3(start.compensated, after.compensated, k3_alone.sum_k3));
    expect_same(after, plain_steps(start, c.terms));
}

// A correction of -0 (never the compensated sum's own: it starts +0) lies
// outside the argument: its first addition makes it +0, a change of its
// bits the plain steps note. The frame leaves it to them.
TEST(BinadeFrame, ACorrectionOfMinusZeroTakesThePlainSteps) {
    const walk_case c{"c = -0", 1.25, reciprocals(1 << 20, 300, false), -52};
    const frame_run run = run_of(c);
    frame_sums start = started(c.start);
    start.compensated.c = -0.0;
    start.sum_k3.u = -0.0;
    expect_same(walked(start, c, run), plain_steps(start, c.terms));
    frame_sums direct = start;
    ASSERT_TRUE(advance_ordinary(run, run.segments.front(), direct.ordinary));
    EXPECT_FALSE(advance_compensated(run, run.segments.front(), start.ordinary.s, direct.ordinary.s, direct.compensated));
}

// The edges of the frame's domain: a run of no terms (nothing walked, not
// even by a sum that is out of step), and a unit as wide as the spacing
// (every r is 0, no correction moves).
TEST(BinadeFrame, EmptyRunsAndTheWidestUnit) {
    frame_sums start = started(1.25);
    start.sum_k3.u = 0x1p-80;  // out of step: SumK would take the plain steps
    const frame_run empty(-52, unit);
    frame_sums s = start;
    walk_run(empty, 1000, 0, [](std::int64_t first, std::int32_t n, double*) {
        ADD_FAILURE() << "terms " << first << " .. " << first + n - 1 << " written for an empty run";
    }, s);
    expect_same(s, start);

    const int q = -52;
    const walk_case c{"the unit as wide as the spacing", 1.5, times_spacing({3, 5, 1, 2, -4, 6}, q), q};
    frame_run run(q, q);
    run.take(c.terms.data(), 2, static_cast<std::int32_t>(c.terms.size()));
    ASSERT_TRUE(run.splits);
    expect_same(walked(started(c.start), c, run), plain_steps(started(c.start), c.terms));
    frame_sums direct = started(c.start);
    const double before = direct.ordinary.s;
    ASSERT_TRUE(advance_ordinary(run, run.segments.front(), direct.ordinary));
    EXPECT_TRUE(advance_compensated(run, run.segments.front(), before, direct.ordinary.s, direct.compensated));
}

// Spacings too wide for the run's counts, and runs too long, are refused
// where the build checks preconditions.
TEST(BinadeFrame, RefusesRunsOutsideItsDomain) {
    if (!preconditions_checked) GTEST_SKIP() << "this build does not check preconditions";
    EXPECT_THROW(frame_run(-41, unit), precondition_failure);  // w / g = 2^41
    EXPECT_THROW(frame_run(-83, unit), precondition_failure);  // w below the unit
    EXPECT_NO_THROW(frame_run(-42, unit));
    frame_run run(-52, unit);
    std::vector<double> terms(1 << 12, 0x1p-30);
    for (std::int64_t at = 0; at < frame_run::longest; at += 1 << 12)
        run.take(terms.data(), at + 2, 1 << 12);
    EXPECT_THROW(run.take(terms.data(), frame_run::longest + 2, 1), precondition_failure);
}

}  // namespace
