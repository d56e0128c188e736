#include "compare/shortcuts/kahan_runs.h"

#include <cmath>

#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/shortcuts/frame_walk.h"

// KAHAN'S STEP WHILE s STAYS
//
// The step for a term x from (s, c) is y = x - c, t = s + y,
// c' = (t - s) - y, s' = t, each rounded to nearest, ties to even.
//
// s stays. When t = s, t - s = +0 and c' = 0 - y = -y exactly; and -y is
// -(x - c) rounded, which is (c - x) rounded (rounding to nearest is
// symmetric; where x - c = 0 exactly, y = +0 and c' = +0 - +0 = +0, which
// is (c - x) rounded too). So while s stays, c alone moves: c' = c - x
// rounded, the ordinary sum of the terms -x from c. And t = s exactly when
// s - c' rounds to s (s + y = s - c'): when -c' lies within s's
// half-spacings (frame_walk.h, "stays within"), strictly; at their ends a
// tie decides by s's parity, beyond them s moves.
//
// So one step while s stays is one subtraction, c' = c - x, checked:
// c' < h_above and c' > -h_below, with h_above the half-spacing below s
// (the side of s - c' for c' > 0) and h_below the one above. Where the
// check fails (s moves, or a tie might keep it) the step is left to the
// term loop, which decides it.
//
// c's walk (frame_walk.h) takes those checked steps, and whole stretches of
// them at once in c's frame where every landing of the frame lies within
// the bounds: with h_above and h_below as the bounds, exactly the steps
// that leave s as it is. The walk's domain is x > 0 normal; s is taken
// where its half-spacings are normal powers of two (half_spacings_of).
//
// PAIRS OF THE ALTERNATING SERIES
//
// A run of equal magnitudes with alternating signs is its first term, then
// pairs (-x, x), then -x when the count is even. A pair's two steps are a
// function of the bits of (s, c): when a pair leaves s and c as they were,
// every later pair of the run does too. (Once s stays and c's two steps land
// inside its frame, c - x then + x returns to C, and this is what happens;
// near a tie or a frame's edge the pairs are taken as they come until the
// state repeats.)
//
// Modes the arguments cover: round to nearest, ties to even (the symmetric
// rounding of -y, the half-spacings on each side of s, the ties decided by
// parity are nearest's).
namespace {

// Where the shortcuts begin: binary32's mode must be the one they are proved for.
constexpr bool shortcuts_proved_for_mode = binary32_arithmetic::mode == rounding_mode::nearest_even;

// s's half-spacings: landings.above bounds the c' > 0 where s stays,
// landings.below the c' < 0, both exclusive. Kept with the bits of the s
// they belong to.
struct s_bounds {
    std::uint32_t s_bits = 0;
    bool valid = false;
    walk_bounds landings;
};

// The bounds of s in b, recomputed only when s has changed; false outside
// the domain.
bool bounds_of(binary32 s, s_bounds& b) {
    if (b.s_bits == bits_of(s) && b.valid) return true;
    b.s_bits = bits_of(s);
    walk_bounds spacings;
    b.valid = half_spacings_of<binary32_arithmetic>(s, spacings);
    b.landings.above = spacings.below;  // s - c' for c' > 0 falls below s
    b.landings.below = spacings.above;
    return b.valid;
}

}  // namespace

void kahan_run_accumulator::step(binary32 x) {
    add(x, 0);
    ++terms_stepped;
}

// With shortcuts and x > 0 normal: the walk while s stays, a step of the
// term loop where it stops; anything else, the term loop.
void kahan_run_accumulator::add_run(binary32 x, std::int64_t count) {
    static_assert(shortcuts_proved_for_mode, "Kahan's walk is proved to nearest, ties to even only");
    SUMERR_REQUIRE(count >= 0);
    const bool shortcut = how == evaluation::shortcuts && std::isnormal(x) && x > 0;
    s_bounds b;
    value_walk walk(c);
    while (count > 0) {
        if (shortcut && bounds_of(s, b)) {
            count -= walk.take(b.landings, x, count);
            if (count == 0) return;
        }
        walk.settle();
        step(x);
        --count;
    }
}

void kahan_run_accumulator::add_alternating_run(binary32 first, std::int64_t count) {
    static_assert(shortcuts_proved_for_mode, "the repeating pairs are proved to nearest, ties to even only");
    if (count <= 0) return;
    step(first);
    --count;
    while (count >= 2) {
        const std::uint32_t s_before = bits_of(s), c_before = bits_of(c);
        step(-first);
        step(first);
        count -= 2;
        if (how == evaluation::shortcuts && bits_of(s) == s_before && bits_of(c) == c_before) count %= 2;
    }
    if (count == 1) step(-first);
}

void kahan_run_accumulator::add_runs(const term_runs& runs, bool alternating) {
    static_assert(shortcuts_proved_for_mode, "Kahan's walk is proved to nearest, ties to even only");
    if (alternating || how != evaluation::shortcuts) {
        for (std::int32_t k = 0; k < runs.size; ++k) {
            const binary32 x = runs.magnitude[k];
            if (alternating)
                add_alternating_run((runs.first[k] & 1) != 0 ? x : -x, runs.count[k]);
            else
                add_run(x, runs.count[k]);
        }
        return;
    }
    // The walk over the whole batch while s stays; a step of the term loop
    // where it stops.
    s_bounds b;
    value_walk walk(c);
    for (run_position at; at.run < runs.size;) {
        if (at.taken >= runs.count[at.run]) {
            ++at.run;
            at.taken = 0;
            continue;
        }
        if (bounds_of(s, b) && walk.take_runs(b.landings, runs, at)) return;
        walk.settle();
        step(runs.magnitude[at.run]);
        ++at.taken;
    }
}
