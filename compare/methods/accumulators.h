// The running summation methods, one term at a time: each is a small state
// with start (the first term), add (every later term, with its 1-based index)
// and value (the sum of the terms so far). The state is copied to read a sum
// off in the middle of a stream, so value() never changes it. Every binary32
// step is one rounded operation in the order written (the build forbids
// contraction and reassociation), which is what the methods rely on.
// Each is written once for every format F (format_arithmetic.h): its values
// are F::value and every operation is rounded to F in F's mode; the binary32
// names below are the binary32 instances, whose rounding is no operation at
// all. In a stochastic mode each method draws from a stream of its own
// (`draws`, set by the group that runs it: fused_accumulators.h); its value
// read off draws from a stream apart, so that reading a row in the middle
// of a stream leaves the draws of the terms after it as they were.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "base/evaluation.h"
#include "compare/methods/format_arithmetic.h"
#include "engine/binary64_exact_accumulator.h"
#include "engine/compensated_step.h"
#include "engine/two_sum.h"

// TwoSum in the format F (engine/two_sum.h's steps in this order, every
// step rounded to F in its mode): (x, y) with x = a + b rounded and, to
// nearest unless x overflowed, a + b = x + y exactly. (In another mode y is
// what the same six steps give, which the methods' errors show.)
template <class F>
inline void format_two_sum(typename F::value a, typename F::value b, typename F::value& x, typename F::value& y,
                           typename F::draws& d) {
    x = add<F>(a, b, d);
    const auto z = sub<F>(x, a, d);
    const auto t1 = sub<F>(x, z, d);
    const auto t2 = sub<F>(a, t1, d);
    const auto t3 = sub<F>(b, z, d);
    y = add<F>(t2, t3, d);
}

// The compensated sum exactly as sumerr forms it for a data list, one term at
// a time (engine/compensated_step.h): running sum s from the first term,
// correction c from +0; the sum is s + c. It also carries the ordinary sum:
// sumerr's ordinary sum of a list starts from the first term too and adds
// each term in binary32, the very chain of s. It notes the index of the last
// term that changed s and c, to show where each stopped moving. (The
// comparison of a whole binary32 list takes all this from the engine's
// tracked_compensated_sum; for the binary32 series, sumerr's own pass notes
// them.)
template <class F>
struct basic_compensated_accumulator {
    using V = typename F::value;
    V s = 0;
    V c = 0;
    std::int64_t s_changed = 0;  // the last term that changed s (the first term sets it)
    std::int64_t c_changed = 0;  // the last term that changed c; 0 while it is still +0
    [[no_unique_address]] typename F::draws draws{};

    void start(V x) {
        s = x;
        c = 0;
        s_changed = 1;
        c_changed = 0;
    }
    void add(V x, std::int64_t i) {
        if constexpr (std::is_same_v<F, binary32_arithmetic>) {
            compensated_step(s, c, x, i, s_changed, c_changed);
        } else {
            const V s_before = s, c_before = c;
            V y;
            format_two_sum<F>(s, x, s, y, draws);
            c = ::add<F>(c, y, draws);
            if (value_changed(s_before, s)) s_changed = i;
            if (value_changed(c_before, c)) c_changed = i;
        }
    }
    V ordinary() const { return s; }
    V value() const {
        auto apart = draws.apart(1);
        return ::add<F>(s, c, apart);
    }
    V correction() const { return c; }
};
using compensated_accumulator = basic_compensated_accumulator<binary32_arithmetic>;

// The ordinary sum once more (the chain of sumerr's, left to right in
// the format from the first term), with what it shows about itself: the last
// term that changed its value, the count of terms that left its value as it
// was (absorbed), and the sum of the magnitudes of its partial sums s_2 ..
// s_n for the running error bound, formed exactly (every value of every
// format is a binary64 number). A value, not its bits: -0 and +0 are the
// same sum, and a NaN stays a NaN.
template <class F>
struct basic_ordinary_tracker {
    using V = typename F::value;
    V s = 0;
    binary64_exact_accumulator partials;  // sum of |s_i| for i >= 2, exactly
    std::int64_t absorbed = 0;  // terms 2 .. n that left the value as it was
    std::int64_t changed = 0;   // the last term that changed the value (term 1 sets it)
    [[no_unique_address]] typename F::draws draws{};

    static bool same_value(V a, V b) { return a == b || (a != a && b != b); }

    void start(V x) {
        s = x;
        partials = binary64_exact_accumulator{};
        absorbed = 0;
        changed = 1;
    }
    void add(V x, std::int64_t i) {
        const V t = ::add<F>(s, x, draws);
        const bool same = same_value(s, t);
        absorbed += same;
        changed = same ? changed : i;
        partials.add(std::fabs(static_cast<double>(t)));
        s = t;
    }
    V value() const { return s; }
};
using ordinary_tracker = basic_ordinary_tracker<binary32_arithmetic>;

// Kahan's summation as he published it (1965): the correction c is the
// part of the last term that the running sum lost, subtracted from the next
// term before it is added. The sum is s.
template <class F>
struct basic_kahan_accumulator {
    using V = typename F::value;
    V s = 0;
    V c = 0;
    [[no_unique_address]] typename F::draws draws{};

    void start(V x) {
        s = x;
        c = 0;
    }
    void add(V x, std::int64_t) {
        const V y = sub<F>(x, c, draws);
        const V t = ::add<F>(s, y, draws);
        c = sub<F>(sub<F>(t, s, draws), y, draws);
        s = t;
    }
    V value() const { return s; }
};
using kahan_accumulator = basic_kahan_accumulator<binary32_arithmetic>;

// Neumaier's improvement (1974, Kahan-Babuska): the error of every addition
// is found exactly whichever operand is larger (Fast2Sum with the operands
// in order of magnitude) and summed apart; the sum is s + c. It stays right
// when a term is larger than the running sum, where Kahan's loses it.
template <class F>
struct basic_neumaier_accumulator {
    using V = typename F::value;
    V s = 0;
    V c = 0;
    [[no_unique_address]] typename F::draws draws{};

    void start(V x) {
        s = x;
        c = 0;
    }
    void add(V x, std::int64_t) {
        const V t = ::add<F>(s, x, draws);
        const V e = std::fabs(s) >= std::fabs(x) ? ::add<F>(sub<F>(s, t, draws), x, draws)
                                                 : ::add<F>(sub<F>(x, t, draws), s, draws);
        c = ::add<F>(c, e, draws);
        s = t;
    }
    V value() const {
        auto apart = draws.apart(1);
        return ::add<F>(s, c, apart);
    }
};
using neumaier_accumulator = basic_neumaier_accumulator<binary32_arithmetic>;

// SumK with K = 3 (Ogita, Rump and Oishi, "Accurate sum and dot product",
// 2005): two error-free passes (VecSum) over the terms, then the ordinary sum
// of what is left. Streamed: the first pass's running sum s1 hands each
// error to the second pass's running sum u, whose errors are summed in r;
// the first pass's sum itself is the last element of the second pass's input,
// so reading the value adds it then. u and r start from +0 and s1 from -0,
// which gives the published algorithm's values (only the sign of a zero
// result may differ) and the sign of a zero as the exact sum has it (below).
// The result is as accurate as a sum formed in three times the working
// precision and then rounded to the format.
//
// THE SIGN OF A ZERO
// A sum rounded to nearest is -0 only when both addends are -0, so s1, from
// -0, stays -0 exactly while every term is -0, and then every error of both
// passes is +0 (TwoSum of -0 and -0 gives -0 and the error +0): u and r stay
// +0, and the exact sum, -0 as every term is, would come out +0 from u + s1.
// So value() gives s1 itself then. In every other case s1 is not -0 and the
// value is the algorithm's.
// (Toward -infinity a sum of zeros of both signs is -0, so there s1 stays -0
// while the terms are zeros of any sign, and the value is -0: that mode's
// own sign for such a sum, where its ordinary sum of +0 terms alone is +0.)
template <class F>
struct basic_sum_k3_accumulator {
    using V = typename F::value;
    V s1 = -V{0};
    V u = 0;
    V r = 0;
    [[no_unique_address]] typename F::draws draws{};

    void start(V x) {
        s1 = -V{0};
        u = r = 0;
        add(x, 1);
    }
    void add(V x, std::int64_t) {
        V first_y, second_y;
        format_two_sum<F>(s1, x, s1, first_y, draws);
        format_two_sum<F>(u, first_y, u, second_y, draws);
        r = ::add<F>(r, second_y, draws);
    }
    V value() const {
        if (s1 == 0 && std::signbit(s1)) return s1;
        auto apart = draws.apart(1);
        V x, y;
        format_two_sum<F>(u, s1, x, y, apart);
        return ::add<F>(::add<F>(r, y, apart), x, apart);
    }
};
using sum_k3_accumulator = basic_sum_k3_accumulator<binary32_arithmetic>;

// The terms accumulated in the next wider format (each widened exactly:
// binary32 for the 16-bit formats, binary64 for binary32, binary128 for
// binary64) and the sum rounded to the format once at the end. `how`: the
// wider sum's shortcut (binary128's integer steps, binary128_running_sum.h)
// or its own addition for every term; the same bits.
template <class F>
struct basic_wider_accumulator {
    using V = typename F::value;
    typename F::wide_sum d;
    [[no_unique_address]] typename F::draws draws{};

    explicit basic_wider_accumulator(evaluation how = evaluation::shortcuts) : d(how) {}

    void start(V x) { d.start(x); }
    void add(V x, std::int64_t) { d.add(x, draws); }
    V value() const {
        auto apart = draws.apart(1);
        return F::narrow(d.value(), apart);
    }
};
using binary64_accumulator = basic_wider_accumulator<binary32_arithmetic>;

// Not a method: the sum of the terms' magnitudes, S = sum |x|, exactly (every
// value of every format is a binary64 number), for the condition number and
// the error bounds.
template <class F>
struct basic_magnitude_accumulator {
    using V = typename F::value;
    binary64_exact_accumulator sum;

    void start(V x) {
        sum = binary64_exact_accumulator{};
        add(x, 1);
    }
    void add(V x, std::int64_t) { sum.add(std::fabs(static_cast<double>(x))); }
};
using magnitude_accumulator = basic_magnitude_accumulator<binary32_arithmetic>;
