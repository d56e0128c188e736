// A binary32 value walked down by runs of equal terms x > 0: v' = v - x
// rounded, one step a term (the ordinary sum of the terms -x from v), for
// as long as every landing stays strictly inside given bounds; whole
// stretches of steps at once in v's integer frame (value_walk.cc has the
// argument). Kahan's sum walks its correction so while its sum stays; SumK
// the negated r of its third pass once its first two stay.
#pragma once

#include <cstdint>
#include <limits>

#include "base/arithmetic.h"
#include "engine/series/series_runs.h"

// A place in a batch of runs: run `run`, its first `taken` terms taken.
struct run_position {
    int run = 0;
    std::int64_t taken = 0;
};

// The open interval (-below, above) the landings must stay inside.
struct walk_bounds {
    binary32 above = std::numeric_limits<binary32>::infinity();
    binary32 below = std::numeric_limits<binary32>::infinity();
};

class value_walk {
public:
    // Walks v; v holds the walked value again once settled (or destroyed).
    explicit value_walk(binary32& v) : v_(v) {}
    ~value_walk() { settle(); }
    value_walk(const value_walk&) = delete;
    value_walk& operator=(const value_walk&) = delete;

    // The first steps of `count` terms x (> 0, normal) whose landings lie
    // inside b, taken, and their number returned: fewer than count where
    // the next landing would not (v is then written back, as it stands
    // before that step). As for take_runs, the bounds stay the same until v
    // is settled.
    std::int64_t take(const walk_bounds& b, binary32 x, std::int64_t count);

    // take over the runs of `runs` from `at` on, each run's magnitude its
    // term: true when every one is taken; false where a step would leave
    // the bounds or a magnitude is not normal and > 0, with `at` there (at
    // a term of the run, never past its end). The bounds are the same from
    // call to call until v is settled: a frame carried from one call to the
    // next was taken for them.
    bool take_runs(const walk_bounds& b, const term_runs& runs, run_position& at);

    // v written back from its frame, where the walk holds it as an integer.
    void settle() {
        if (!framed_) return;
        v_ = static_cast<binary32>(big_v_) * unit_;
        framed_ = false;
    }

private:
    void enter_frame(const walk_bounds& b);

    binary32& v_;
    bool framed_ = false;
    bool positive_ = true;
    std::int64_t big_v_ = 0;  // v = big_v_ * unit_ while framed_
    binary32 unit_ = 0.0f, inverse_ = 0.0f;
};
