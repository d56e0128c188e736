// The running summation methods, one term at a time: each is a small state
// with start (the first term), add (every later term, with its 1-based index)
// and value (the sum of the terms so far). The state is copied to read a sum
// off in the middle of a stream, so value() never changes it. Every binary32
// step is one rounded operation in the order written (the build forbids
// contraction and reassociation), which is what the methods rely on.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/arithmetic.h"
#include "engine/compensated_step.h"
#include "engine/two_sum.h"

// The compensated sum exactly as sumerr forms it for a data list, one term at
// a time (engine/compensated_step.h): running sum s from the first term,
// correction c from +0; the sum is s + c. It also carries the ordinary sum:
// sumerr's ordinary sum of a list starts from the first term too and adds
// each term in binary32, the very chain of s. It notes the index of the last
// term that changed s and c, to show where each stopped moving. (The
// comparison of a whole list takes all this from the engine's
// tracked_compensated_sum; for the series, sumerr's own pass notes them.)
struct compensated_accumulator {
    binary32 s = 0.0f;
    binary32 c = 0.0f;
    std::int64_t s_changed = 0;  // the last term that changed s (the first term sets it)
    std::int64_t c_changed = 0;  // the last term that changed c; 0 while it is still +0

    void start(binary32 x) {
        s = x;
        c = 0.0f;
        s_changed = 1;
        c_changed = 0;
    }
    void add(binary32 x, std::int64_t i) { compensated_step(s, c, x, i, s_changed, c_changed); }
    binary32 ordinary() const { return s; }
    binary32 value() const { return s + c; }
    binary32 correction() const { return c; }
};

// The ordinary sum once more (the chain of sumerr's, left to right in
// binary32 from the first term), with what it shows about itself: the last
// term that changed its value, the count of terms that left its value as it
// was (absorbed), and the sum of the magnitudes of its partial sums s_2 ..
// s_n for the running error bound. A value, not its bits: -0 and +0 are the
// same sum, and a NaN stays a NaN.
struct ordinary_tracker {
    binary32 s = 0.0f;
    double partials = 0.0;     // sum of |s_i| for i >= 2, in binary64
    std::int64_t absorbed = 0;  // terms 2 .. n that left the value as it was
    std::int64_t changed = 0;   // the last term that changed the value (term 1 sets it)

    static bool same_value(binary32 a, binary32 b) { return a == b || (a != a && b != b); }

    void start(binary32 x) {
        s = x;
        partials = 0.0;
        absorbed = 0;
        changed = 1;
    }
    void add(binary32 x, std::int64_t i) {
        const binary32 t = s + x;
        const bool same = same_value(s, t);
        absorbed += same;
        changed = same ? changed : i;
        partials = partials + std::fabs(static_cast<double>(t));
        s = t;
    }
    binary32 value() const { return s; }
};

// Kahan's summation as he published it (1965): the correction c is the
// part of the last term that the running sum lost, subtracted from the next
// term before it is added. The sum is s.
struct kahan_accumulator {
    binary32 s = 0.0f;
    binary32 c = 0.0f;

    void start(binary32 x) {
        s = x;
        c = 0.0f;
    }
    void add(binary32 x, std::int64_t) {
        const binary32 y = x - c;
        const binary32 t = s + y;
        c = (t - s) - y;
        s = t;
    }
    binary32 value() const { return s; }
};

// Neumaier's improvement (1974, Kahan-Babuska): the error of every addition
// is found exactly whichever operand is larger (Fast2Sum with the operands
// in order of magnitude) and summed apart; the sum is s + c. It stays right
// when a term is larger than the running sum, where Kahan's loses it.
struct neumaier_accumulator {
    binary32 s = 0.0f;
    binary32 c = 0.0f;

    void start(binary32 x) {
        s = x;
        c = 0.0f;
    }
    void add(binary32 x, std::int64_t) {
        const binary32 t = s + x;
        const binary32 e = std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
        c = c + e;
        s = t;
    }
    binary32 value() const { return s + c; }
};

// SumK with K = 3 (Ogita, Rump and Oishi, "Accurate sum and dot product",
// 2005): two error-free passes (VecSum) over the terms, then the ordinary sum
// of what is left. Streamed: the first pass's running sum s1 hands each
// error to the second pass's running sum u, whose errors are summed in r;
// the first pass's sum itself is the last element of the second pass's input,
// so reading the value adds it then. All three start from +0, which gives
// the published algorithm's values (only the sign of a zero result may
// differ). The result is as accurate as a sum formed in three times the
// working precision and then rounded to binary32.
struct sum_k3_accumulator {
    binary32 s1 = 0.0f;
    binary32 u = 0.0f;
    binary32 r = 0.0f;

    void start(binary32 x) {
        s1 = u = r = 0.0f;
        add(x, 1);
    }
    void add(binary32 x, std::int64_t) {
        const two_sum_result first = two_sum(s1, x);
        const two_sum_result second = two_sum(u, first.y);
        s1 = first.x;
        u = second.x;
        r = r + second.y;
    }
    binary32 value() const {
        const two_sum_result last = two_sum(u, s1);
        return (r + last.y) + last.x;
    }
};

// The terms accumulated in binary64 (each widened exactly) and the sum
// rounded to binary32 once at the end; alongside, the sum of the terms'
// magnitudes, for the condition number and the error bounds.
struct binary64_accumulator {
    double d = 0.0;
    double magnitudes = 0.0;

    void start(binary32 x) {
        d = static_cast<double>(x);
        magnitudes = std::fabs(d);
    }
    void add(binary32 x, std::int64_t) {
        const double w = static_cast<double>(x);
        d = d + w;
        magnitudes = magnitudes + std::fabs(w);
    }
    binary32 value() const { return static_cast<binary32>(d); }
};
