#include "compare/shortcuts/sum_k3_runs.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "compare/shortcuts/frame_walk.h"
#include "engine/series/series_chains.h"

// SUMK'S SECOND AND THIRD PASSES ARE A COMPENSATED SUM ONCE THE FIRST STAYS
//
// A step of SumK (K = 3) for a term t is (s1, e1) = two_sum(s1, t),
// (u, e2) = two_sum(u, e1), r = r + e2. When s1 + t rounds to s1 (s1
// finite), two_sum's error is exactly t: z = s1 - s1 = 0, t1 = s1 - 0 = s1,
// t2 = s1 - s1 = +0, t3 = t - 0 = t, e1 = +0 + t = t, each exact. Then the
// step leaves s1 as it is and is, on (u, r), (u, e2) = two_sum(u, t);
// r = r + e2: the compensated sum's step with running sum u and correction
// r (engine/compensated_step.h), term for term. So over terms that all leave
// s1 as it is, (u, r) go exactly as sumerr's series chains do over the same
// terms, which advance_chains takes in whole runs where its integer frames
// show them, with its proof and its own term loop beside it
// (engine/series/series_chains.cc).
//
// Which terms leave s1. Rounding is monotonic: when s1 + x rounds to s1 for
// x > 0, so does s1 + t for every 0 < t <= x (it lies between s1 and
// s1 + x), and likewise s1 - x for -x. So the batch's largest magnitude m
// decides for all its terms: s1 + m (and, for the alternating series,
// s1 - m) rounding to s1.
//
// The domain is advance_chains' (runs_in_chains_domain): magnitudes in
// [2^-30, 1], non-increasing through the batch (from one batch to the next
// it starts afresh, so the settling it notes holds within a batch only), and
// runs of at most longest_run terms, far more than the series' 97. A batch
// that neither this nor the two shortcuts below (tried first) take, one
// where s1 moves or outside the domain, goes through the term loop.
//
// ONCE THE FIRST TWO STAY, r ALONE MOVES
//
// When s1 and u both stay on adding the batch's largest magnitude m, every
// term t gives two_sum(s1, t) = (s1, t) and two_sum(u, t) = (u, t) (the
// monotonic argument above, for each), and the step is r' = r + t rounded:
// r is the ordinary sum of the batch's terms from r. For the harmonic series
// (every t >= 0) and r > 0, no sum is 0, so -r' = -r - t rounded, with no
// sign of zero to lose: -r walked down by the terms (frame_walk.h), with no
// bounds, gives r, bit for bit. A term the walk does not take (a magnitude
// that is not normal and > 0, a sum that would overflow) and the rest after
// it go through the term loop. (Where any magnitude is negative, "stays" is
// checked both ways, as for the alternating series.)
//
// ONCE ALL THREE STAY, NOTHING MOVES
//
// When s1, u and r each stay on adding the batch's largest magnitude m (and
// -m for the alternating series), every term t of the batch leaves all
// three as they are: s1 + t rounds to s1 by the monotonic argument above,
// so two_sum(s1, t) = (s1, t); the same argument gives
// two_sum(u, t) = (u, t); and r + t rounds to r. The whole batch is then
// skipped. (The harmonic series settles so: once its terms fall below half
// a spacing of r, SumK's state is what it will be at 10^9.)
//
// Modes the three arguments cover: round to nearest, ties to even (TwoSum's
// error is exact to nearest only, and the chains' frames are nearest's).
namespace {

// s1 + m (and s1 - m) rounds to s1 itself.
bool first_pass_stays(binary32 s1, binary32 m, bool alternating) {
    if (!std::isfinite(s1)) return false;
    const bool up = bits_of(s1 + m) == bits_of(s1);
    return up && (!alternating || bits_of(s1 - m) == bits_of(s1));
}

// The largest magnitude of the batch (NaN where one is NaN), and whether
// any is negative (a term the harmonic series never has, which the term
// loop adds as it stands).
struct batch_magnitudes {
    binary32 largest = 0.0f;
    bool negative = false;
};

batch_magnitudes magnitudes_of(const term_runs& runs) {
    batch_magnitudes m;
    for (int k = 0; k < runs.size; ++k) {
        const binary32 x = runs.magnitude[k];
        if (std::isnan(x)) return {x, true};
        m.largest = std::max(m.largest, std::fabs(x));
        m.negative = m.negative || std::signbit(x);
    }
    return m;
}

}  // namespace

void sum_k3_run_accumulator::add_runs(const term_runs& runs, bool alternating) {
    static_assert(binary32_arithmetic::mode == rounding_mode::nearest_even,
                  "SumK's shortcuts are proved to nearest, ties to even only");
    if (runs.size == 0) return;
    if (how == evaluation::shortcuts) {
        // Terms of either sign (the alternating series, or a negative
        // magnitude) must leave each sum as it is both ways.
        const batch_magnitudes magnitudes = magnitudes_of(runs);
        const binary32 m = magnitudes.largest;
        const bool both_ways = alternating || magnitudes.negative;
        if (first_pass_stays(s1, m, both_ways) && first_pass_stays(u, m, both_ways)) {
            if (first_pass_stays(r, m, both_ways)) return;
            if (!alternating && r > 0) {
                third_pass_alone(runs);
                return;
            }
        }
    }
    if (how == evaluation::shortcuts && runs_in_chains_domain(runs) &&
        first_pass_stays(s1, runs.magnitude[0], alternating)) {
        chain_state chains;
        chains.s = u;
        chains.c = r;
        advance_chains(chains, runs, alternating, evaluation::shortcuts);
        u = chains.s;
        r = chains.c;
        terms_stepped += chains.terms_stepped;
        return;
    }
    step_runs(runs, 0, 0, alternating);
}

void sum_k3_run_accumulator::third_pass_alone(const term_runs& runs) {
    binary32 minus_r = -r;
    run_position at;
    {
        value_walk walk(minus_r);
        walk.take_runs(walk_bounds{}, runs, at);  // where it stops, `at` is there
    }
    r = -minus_r;
    step_runs(runs, at.run, at.taken, false);
}

void sum_k3_run_accumulator::step_runs(const term_runs& runs, int from, std::int64_t skip, bool alternating) {
    for (int k = from; k < runs.size; ++k) {
        const std::int32_t last = runs.first[k] + runs.count[k] - 1;
        for (std::int32_t i = runs.first[k] + static_cast<std::int32_t>(k == from ? skip : 0); i <= last; ++i) {
            add(alternating && (i & 1) == 0 ? -runs.magnitude[k] : runs.magnitude[k], i);
            ++terms_stepped;
        }
    }
}
