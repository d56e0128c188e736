// A value of any binary format F walked down by runs of equal terms x > 0:
// v' = v - x rounded to F, one step a term (the ordinary sum of the terms
// -x from v), for as long as every landing stays strictly inside given
// bounds; whole stretches of steps at once in v's integer frame
// (frame_walk.cc has the argument, once for every format: its precision
// and exponent range are F's facts). Beside it, the one "stays within": the
// half-spacings on either side of a sum s, the band in which s + t rounds
// to s. Kahan's sum walks its correction so while its sum stays; SumK the
// negated r of its third pass once its first two stay; the wider sum of the
// 16-bit formats' series its negated sum in binary32.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "compare/methods/format_arithmetic.h"
#include "engine/series/series_runs.h"

// A place in a batch of runs: run `run`, its first `taken` terms taken.
struct run_position {
    int run = 0;
    std::int64_t taken = 0;
};

// The open interval (-below, above) the landings must stay inside.
template <class V>
struct basic_walk_bounds {
    V above = std::numeric_limits<V>::infinity();
    V below = std::numeric_limits<V>::infinity();
};
using walk_bounds = basic_walk_bounds<binary32>;

// The facts of F a frame takes (frame_walk.cc).
template <class F>
struct frame_facts {
    using V = typename F::value;
    using held = binary_layout<V>;
    static constexpr int held_min = 1 - held::bias, held_max = held::bias;  // H's normal exponents
    static constexpr format_traits format = F::policy.facts();
    static constexpr int p = format.precision;
    static constexpr std::int64_t low = std::int64_t{1} << (p - 1);  // 2^(p-1)
    static constexpr std::int64_t high = 2 * low - 1;                // 2^p - 1
    // The binades a frame is taken in: 2^ev normal in F, and w = 2^(ev-p+1)
    // and 1/w normal in H.
    static constexpr int ev_low = std::max({format.min_exponent, held_min + p - 1, p - 1 - held_max});
    static constexpr int ev_high = format.max_exponent - 1;
    static constexpr V largest_tau = static_cast<V>(std::int64_t{1} << (p - 2));
    static_assert(p <= 30 && held::fraction_bits + 1 >= p, "a frame's integers and its products fit (above)");
};

// STAYS WITHIN
//
// Take 2^es <= |s| < 2^(es+1), s normal in F of precision p, and
// w = 2^(es - p + 1), the spacing of F's numbers there. s's neighbour away
// from 0 is w away; the one toward 0 too, but w / 2 when |s| = 2^es. For a
// real t, s + t rounds to nearest to s where t lies strictly inside
// (-h_below, h_above), h the half of the spacing on t's side: toward 0 when
// t has the sign opposite to s's, away from 0 otherwise; beyond it, it
// does not (s + t is nearer the neighbour, or past it); at +-h it is a
// tie, decided by s's parity. h is a power of two: 2^(es - p), or
// 2^(es - p - 1) toward 0 from |s| = 2^es. False, with no bounds, for an s
// that is not normal or whose half-spacings would not be normal numbers of
// F's held type.
//
// Modes the argument covers: round to nearest, ties to even.
template <class F>
inline bool half_spacings_of(typename F::value s, basic_walk_bounds<typename F::value>& b) {
    static_assert(F::mode == rounding_mode::nearest_even, "the half-spacings are proved to nearest, ties to even only");
    using V = typename F::value;
    using facts = frame_facts<F>;
    const auto parts = decompose(s);
    const int es = parts.exponent + facts::held::fraction_bits;  // 2^es <= |s| < 2^(es+1), s normal in H
    // Normal in F, and 2^(es - p - 1) normal in H.
    if (parts.kind != value_class::finite || parts.significand < facts::held::hidden_bit ||
        es < facts::format.min_exponent || es - facts::p - 1 < facts::held_min)
        return false;
    const V away = power_of_two<V>(es - facts::p);
    const V toward = parts.significand == facts::held::hidden_bit ? away / 2 : away;
    const bool negative = parts.negative;
    b.above = negative ? toward : away;
    b.below = negative ? away : toward;
    return true;
}

template <class F>
class binary_frame_walk {
public:
    using V = typename F::value;

    // Walks v; v holds the walked value again once settled (or destroyed).
    explicit binary_frame_walk(V& v) : v_(v) {}
    ~binary_frame_walk() { settle(); }
    binary_frame_walk(const binary_frame_walk&) = delete;
    binary_frame_walk& operator=(const binary_frame_walk&) = delete;

    // The first steps of `count` terms x (> 0, normal in F) whose landings
    // lie inside b, taken, and their number returned: fewer than count
    // where the next landing would not (v is then written back, as it
    // stands before that step). As for take_runs, the bounds stay the same
    // until v is settled.
    std::int64_t take(const basic_walk_bounds<V>& b, V x, std::int64_t count);

    // take over the runs of `runs` from `at` on, each run's magnitude its
    // term: true when every one is taken; false where a step would leave
    // the bounds or a magnitude is not normal and > 0, with `at` there (at
    // a term of the run, never past its end). The bounds are the same from
    // call to call until v is settled: a frame carried from one call to the
    // next was taken for them. (binary32's series runs only.)
    [[gnu::flatten]] bool take_runs(const basic_walk_bounds<V>& b, const term_runs& runs, run_position& at);

    // v written back from its frame, where the walk holds it as an integer.
    void settle() {
        if (!framed_) return;
        v_ = static_cast<V>(big_v_) * unit_;
        framed_ = false;
    }

private:
    void enter_frame(const basic_walk_bounds<V>& b);

    V& v_;
    bool framed_ = false;
    bool positive_ = true;
    std::int64_t big_v_ = 0;  // v = big_v_ * unit_ while framed_
    V unit_ = 0, inverse_ = 0;
};

// A binary64 value d > 0 walked up by `count` terms x > 0 (both normal):
// d' = d + x rounded to binary64, one step a term, as a custom format's
// wider sum in binary64 adds its harmonic runs; whole stretches of steps at
// once in d's frame (frame_walk.cc). The steps taken are returned (d holds
// their result): all of them, or fewer where a step is a tie, absorbs x
// (K = 0: the term leaves d as it is, which the stretches see), or lands
// where the frame does not reach; the rest are the caller's plain steps.
std::int64_t binary64_walk_up(double& d, double x, std::int64_t count);

// binary32's walk, as Kahan's sum and SumK take it on the binary32 series.
using value_walk = binary_frame_walk<binary32_arithmetic>;

extern template class binary_frame_walk<binary32_arithmetic>;
extern template class binary_frame_walk<binary16_arithmetic>;
extern template class binary_frame_walk<bfloat16_arithmetic>;
