// Any streamed method fed a run of equal terms at once: the same state, bit
// for bit, as its term loop, by the one argument that holds for every
// deterministic step.
//
// ALL STAY
//
// A method's step is a map (state, term) -> state that depends on nothing
// else: the state's bits and the term's decide the next state's bits. So
// when one step for a term x leaves the state's bits as they were, the next
// step for x starts from the very same bits and leaves them so again, and
// so does every further step for x: the rest of the run stays. Likewise on
// the alternating series, whose run is x, -x, x, ... (or -x, x, ...): a
// pair of steps (t, -t) is a map of the state too, and once one pair leaves
// the state as it was, every later pair of the run does. The proof asks
// nothing of the arithmetic but that it be deterministic. (Which NaN a step
// gives where its operands are NaNs IEEE 754 leaves open; a NaN state stays
// a NaN either way, and the series' states are NaNs only from e4m3's NaN
// terms on, where every rounding of the narrower formats gives the one
// quiet NaN, so that a step from a NaN state leaves its bits as they were.)
//
// Modes the argument covers: every mode (each rounds deterministically).
//
// What a method notes about itself besides its state (the last index that
// changed a value, the count of absorbed terms, the magnitudes of the
// partial sums) is the same for every repeated stretch, shifted by the
// stretch's length: stretch_notes<A> replays it. Where a state keeps moving
// (a stretch changes it), the stretches are taken one by one as the term
// loop takes them, but where a method's regime walks its state in a frame
// (walked_terms, below).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/binary_parts.h"
#include "base/evaluation.h"
#include "base/require.h"
#include "compare/methods/accumulators.h"
#include "compare/shortcuts/frame_walk.h"

// Whether all stay holds in a mode: a case for every mode, so that a new one
// is named here by the compiler and its answer given.
constexpr bool all_stay_holds_in(rounding_mode mode) {
    switch (mode) {
        case rounding_mode::nearest_even:
        case rounding_mode::toward_zero:
        case rounding_mode::upward:
        case rounding_mode::downward:
        case rounding_mode::to_odd: return true;
        // A step draws random bits: the same state and term may go either way.
        case rounding_mode::stochastic:
        case rounding_mode::stochastic_equal: break;
    }
    return false;
}

// The arithmetic an accumulator sums in (each is a template on it; a form
// derived from one, its base's).
template <class F>
F arithmetic_of(const basic_ordinary_tracker<F>&);
template <class F>
F arithmetic_of(const basic_compensated_accumulator<F>&);
template <class F>
F arithmetic_of(const basic_kahan_accumulator<F>&);
template <class F>
F arithmetic_of(const basic_neumaier_accumulator<F>&);
template <class F>
F arithmetic_of(const basic_sum_k3_accumulator<F>&);
template <class F>
F arithmetic_of(const basic_wider_accumulator<F>&);
template <class F>
F arithmetic_of(const basic_magnitude_accumulator<F>&);
template <class F>
F arithmetic_of(const basic_sum_k_accumulator<F>&);
template <class F>
F arithmetic_of(const basic_priest_accumulator<F>&);

// The bits of a method's state (what its next step depends on) and its
// notes: each accumulator's entry. A method with no notes needs only its
// state.
template <class A>
struct stretch_notes {
    struct notes {};
    static notes notes_of(const A&) { return {}; }
    // `times` more stretches of the terms `stretch` (length `length`), each
    // of which leaves a's state as it is; `before` the notes as they were
    // before the one stretch just taken.
    template <class V>
    static void repeat(A&, const notes&, const V*, int, std::int64_t) {}
};

template <class F>
inline auto state_bits(const basic_kahan_accumulator<F>& a) { return std::array{bits_of(a.s), bits_of(a.c)}; }
template <class F>
inline auto state_bits(const basic_neumaier_accumulator<F>& a) { return std::array{bits_of(a.s), bits_of(a.c)}; }
template <class F>
inline auto state_bits(const basic_sum_k3_accumulator<F>& a) {
    return std::array{bits_of(a.s1), bits_of(a.u), bits_of(a.r)};
}
template <class F>
inline auto state_bits(const basic_wider_accumulator<F>& a) { return std::array{bits_of(a.d.value())}; }
template <class F>
inline auto state_bits(const basic_compensated_accumulator<F>& a) { return std::array{bits_of(a.s), bits_of(a.c)}; }
template <class F>
inline auto state_bits(const basic_ordinary_tracker<F>& a) { return std::array{bits_of(a.s)}; }
// SumK's levels beyond its K are never touched: its whole array stands for
// its state.
template <class F>
inline auto state_bits(const basic_sum_k_accumulator<F>& a) {
    std::array<bits_of_t<typename F::value>, sum_k_most_levels> bits{};
    for (std::size_t j = 0; j < a.s.size(); ++j) bits[j] = bits_of(a.s[j]);
    bits[sum_k_most_levels - 1] = bits_of(a.r);
    return bits;
}
template <class F>
inline auto state_bits(const basic_priest_accumulator<F>& a) { return std::array{bits_of(a.s), bits_of(a.c)}; }
// The magnitudes' sum is no chain: nothing of it decides the next step.
template <class F>
inline std::array<std::uint32_t, 0> state_bits(const basic_magnitude_accumulator<F>&) { return {}; }

// An index the stretch set (it lies past every index before it) moves on by
// the stretches after it.
inline void shift_if_set(std::int64_t& index, std::int64_t before, std::int64_t by) {
    if (index != before) index += by;
}

template <class F>
struct stretch_notes<basic_compensated_accumulator<F>> {
    using A = basic_compensated_accumulator<F>;
    struct notes {
        std::int64_t s_changed, c_changed;
    };
    static notes notes_of(const A& a) { return {a.s_changed, a.c_changed}; }
    template <class V>
    static void repeat(A& a, const notes& before, const V*, int length, std::int64_t times) {
        shift_if_set(a.s_changed, before.s_changed, length * times);
        shift_if_set(a.c_changed, before.c_changed, length * times);
    }
};

template <class F>
struct stretch_notes<basic_ordinary_tracker<F>> {
    using A = basic_ordinary_tracker<F>;
    struct notes {
        std::int64_t absorbed, changed;
    };
    static notes notes_of(const A& a) { return {a.absorbed, a.changed}; }
    // Each stretch passes through the same partial sums from the same s:
    // formed again here, each added `times` times.
    template <class V>
    static void repeat(A& a, const notes& before, const V* stretch, int length, std::int64_t times) {
        a.absorbed += (a.absorbed - before.absorbed) * times;
        shift_if_set(a.changed, before.changed, length * times);
        V s = a.s;
        for (int j = 0; j < length; ++j) {
            s = ::add<F>(s, stretch[j]);
            a.partials.add_repeated(std::fabs(static_cast<double>(s)), times);
        }
    }
};

template <class F>
struct stretch_notes<basic_magnitude_accumulator<F>> {
    using A = basic_magnitude_accumulator<F>;
    struct notes {};
    static notes notes_of(const A&) { return {}; }
    template <class V>
    static void repeat(A& a, const notes&, const V* stretch, int length, std::int64_t times) {
        for (int j = 0; j < length; ++j) a.sum.add_repeated(std::fabs(static_cast<double>(stretch[j])), times);
    }
};

// The first terms of a run of `count` terms x that a method's frame walk
// takes at once, before its stretches: none but where a regime below holds.
template <class A, class V>
std::int64_t walked_terms(A&, V, std::int64_t, bool) {
    return 0;
}

// THE WIDER SUM OF THE 16-BIT FORMATS' HARMONIC SERIES WALKS
//
// The wider sum of a 16-bit format is binary32's own running sum d of the
// terms, each exact in binary32: d' = d + x rounded to binary32. With d > 0
// and x > 0 no sum is 0, and rounding to nearest is symmetric, so
// -d' = -d - x rounded: -d walked down by the terms x (frame_walk.h), with
// no bounds, gives d, bit for bit, for as many terms as the walk takes (all
// of them but where a landing would overflow). Where d is not > 0, x not
// normal and > 0, or the series alternates, the stretches take the run.
//
// Modes the argument covers: round to nearest, ties to even (the symmetric
// rounding, and the walk's own).
template <class F>
    requires(F::format != number_format::fp32 && std::is_same_v<typename F::wide_sum, plain_running_sum<binary32>>)
std::int64_t walked_terms(basic_wider_accumulator<F>& a, binary32 x, std::int64_t count, bool alternating) {
    static_assert(binary32_arithmetic::mode == rounding_mode::nearest_even,
                  "the wider sum's walk is proved to nearest, ties to even only");
    if (alternating || !(std::isnormal(x) && x > 0) || !(a.d.d > 0)) return 0;
    binary32 minus_d = -a.d.d;
    std::int64_t taken = 0;
    {
        value_walk walk(minus_d);
        taken = walk.take(walk_bounds{}, x, count);
    }
    a.d.d = -minus_d;
    return taken;
}

// A custom format's wider sum walks the same way: in binary32 by binary32's
// walk as above (its terms and its sum are binary32 numbers then), in
// binary64 by binary64_walk_up (frame_walk.h), its own argument, upward.
template <class F>
    requires(std::is_same_v<typename F::wide_sum, custom_wider_sum<rounding_mode::nearest_even>>)
std::int64_t walked_terms(basic_wider_accumulator<F>& a, double x, std::int64_t count, bool alternating) {
    static_assert(F::mode == rounding_mode::nearest_even, "the wider sum's walk is proved to nearest, ties to even only");
    if (alternating || !(std::isnormal(x) && x > 0) || !(a.d.d > 0)) return 0;
    if (!a.d.in_binary32()) return binary64_walk_up(a.d.d, x, count);
    auto minus_d = static_cast<binary32>(-a.d.d);
    std::int64_t taken = 0;
    {
        value_walk walk(minus_d);
        taken = walk.take(walk_bounds{}, static_cast<binary32>(x), count);
    }
    a.d.d = -static_cast<double>(minus_d);
    return taken;
}

// The terms first .. first + count - 1 (first >= 2: term 1 starts the
// method), each of magnitude x, all + (harmonic) or + at odd indices and -
// at even ones (alternating), into `a`: with shortcuts, stretch by stretch
// until one leaves the state as it is, then the rest of the run at once
// (ALL STAY, above), after the terms a frame walk takes; term by term,
// every step.
template <class A, class V>
void add_stretches(A& a, V x, std::int64_t first, std::int64_t count, bool alternating, evaluation how) {
    static_assert(all_stay_holds_in(decltype(arithmetic_of(a))::mode), "all stay is proved for deterministic rounding modes");
    SUMERR_REQUIRE(first >= 2 && count >= 0);
    using notes = stretch_notes<A>;
    const bool shortcuts = how == evaluation::shortcuts;
    const auto term = [&](std::int64_t i) { return alternating && (i & 1) == 0 ? -x : x; };
    const int length = alternating ? 2 : 1;
    const std::int64_t end = first + count;
    std::int64_t i = first + (shortcuts ? walked_terms(a, x, count, alternating) : 0);
    while (end - i >= length) {
        const V stretch[2] = {term(i), term(i + 1)};
        const auto state = state_bits(a);
        const auto noted = notes::notes_of(a);
        for (int j = 0; j < length; ++j) a.add(stretch[j], i + j);
        i += length;
        if (shortcuts && state_bits(a) == state) {
            const std::int64_t times = (end - i) / length;
            notes::repeat(a, noted, stretch, length, times);
            i += times * length;
        }
    }
    if (i < end) a.add(term(i), i);
}
