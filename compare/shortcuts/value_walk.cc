#include "compare/shortcuts/value_walk.h"

#include <cmath>

#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/methods/format_arithmetic.h"

// THE WALK
//
// A step is one subtraction, v' = v - x, checked: v' < above and
// v' > -below; where the check fails the step is not taken.
//
// v's frame, for whole stretches of steps at once. v = V w, w = 2^(ev - 23),
// 2^23 <= |V| < 2^24. Between 2^ev and 2^(ev+1) (on either side of 0) the
// binary32 numbers are the multiples of w, so a real z there rounds to the
// multiple of w nearest z. With tau = x / w, v - x = (V - tau) w. Let K be
// the integer nearest tau; when tau is not halfway between two integers,
// (V - tau) w rounds to (V - K) w when 2^23 + 1 <= |V - K| <= 2^24 - 1
// with V's sign (then V - tau lies within (2^23 + 1/2, 2^24 - 1/2) in
// magnitude, inside the frame, nearest V - K, and not halfway). So from V
// each step lands on the next of V - K, V - 2K, ... while those stay in
// that range: an arithmetic progression, monotonic, so its landings all lie
// in the range when its last does (its first lies between V and the last).
// With x > 0, K >= 0: for V > 0 the landings fall toward 2^23 + 1, for
// V < 0 away from 0 toward -(2^24 - 1), and the bounds the other way hold
// from V itself (K = 0 included: v - x is then within half a spacing below
// v, and v stays; for V > 0 this needs V >= 2^23 + 1 like any landing).
// Every such landing v' has V's sign and 2^ev < |v'| < 2^(ev+1), so when
// 2^(ev+1) <= the bound on v's side, every one of them lies inside the
// bounds. Then the first n steps of a run move v to (V - nK) w, n the
// largest count whose last landing lies in the range. (V - nK) w converts
// back exactly: |V - nK| < 2^24 is a binary32 integer and w a power of two.
// A halfway tau (tau = K +- 1/2, K even, as nearest_integer rounds) from an
// even V: the landing L = V - K is even, so within the range above it lies
// in 2^23 + 2 <= |L| <= 2^24 - 2, and v - x = (L -+ 1/2) w, of magnitude
// within [2^23 + 3/2, 2^24 - 3/2], lies inside the frame halfway between L
// and its neighbour L -+ 1, and rounds to the even one of the two, L. L is
// even again, so every step of the run lands on the next of V - K,
// V - 2K, ... as before, with the same range. From an odd V a halfway tau
// is a checked single step, which lands on an even V. v outside the
// frame's domain, and the step that leaves the frame are checked single
// steps too.
//
// The arithmetic is exact. Frames are taken for v normal with ev in
// [-100, 100] and x > 0 normal: w and 1/w are normal powers of two,
// tau = x 2^(23 - ev) is x scaled by a power of two, exact unless it falls
// below 2^-126, where it is far below 1/2, K = 0 and no tie; a tau above
// 2^22 is left to single steps, so K fits the rounding nearest_integer
// does, tau - K is exact (Sterbenz, or K = 0), and the products of integers
// below 2^25 fit in 64 bits.
//
// Modes the argument covers: round to nearest, ties to even (a step lands on
// the nearest multiple of w, a halfway one on the even one).
namespace {

// The integer nearest v, ties to even, for |v| <= 2^22: v + 1.5 * 2^23 lies
// in [2^23, 2^24], where the spacing is 1; the subtraction is exact.
inline binary32 nearest_integer(binary32 v) {
    const binary32 shift = 0x1.8p23f;
    return (v + shift) - shift;
}

// Below this many terms from 0, v's binades hold a few steps each, and the
// single steps cost less than a frame for each.
constexpr binary32 near_zero_terms = 32;

}  // namespace

std::int64_t value_walk::take(const walk_bounds& b, binary32 x, std::int64_t count) {
    static_assert(binary32_arithmetic::mode == rounding_mode::nearest_even,
                  "the walk in a frame is proved to nearest, ties to even only");
    SUMERR_REQUIRE(std::isnormal(x) && x > 0 && count >= 0 && rounds_to_nearest());
    // (Locals, not the members, in the loops: the compiler keeps them in
    // registers, where a store through v_ would be reloaded each step.)
    const binary32 near_zero = near_zero_terms * x, above = b.above, below = -b.below;
    const std::int64_t all = count;
    while (count > 0) {
        if (!framed_ && !(std::fabs(v_) < near_zero)) enter_frame(b);
        if (framed_) {
            const binary32 tau = x * inverse_;
            if (tau <= 0x1p22f) {
                const binary32 k = nearest_integer(tau);
                if (std::fabs(tau - k) != 0.5f || (big_v_ & 1) == 0) {
                    const auto step = static_cast<std::int64_t>(k);
                    // Room for the landings: down to 2^23 + 1 above 0,
                    // down to -(2^24 - 1) below it.
                    const std::int64_t room = positive_ ? big_v_ - (binary32_frame::low + 1) : big_v_ + binary32_frame::high;
                    if (room >= 0) {
                        if (step == 0 || (count <= room && count * step <= room)) {
                            big_v_ -= count * step;
                            return all;
                        }
                        // (Quotients of integers below 2^25: 32-bit division, the quicker.)
                        const std::int64_t n = static_cast<std::int32_t>(room) / static_cast<std::int32_t>(step);
                        big_v_ -= n * step;
                        count -= n;
                    }
                }
            }
            settle();
        }
        // One checked step, and more while v stays near 0.
        binary32 v = v_;
        bool stays = true;
        do {
            const binary32 next = v - x;
            stays = next < above && next > below;
            if (!stays) break;
            v = next;
            --count;
        } while (count > 0 && std::fabs(v) < near_zero);
        v_ = v;
        if (!stays) break;
    }
    return all - count;
}

// (The walk of each run inlined here: this is the loop the series run through.)
[[gnu::flatten]] bool value_walk::take_runs(const walk_bounds& b, const term_runs& runs, run_position& at) {
    for (; at.run < runs.size; ++at.run, at.taken = 0) {
        const binary32 x = runs.magnitude[at.run];
        const std::int64_t left = runs.count[at.run] - at.taken;
        if (left <= 0) continue;  // (an empty run: nothing to take)
        if (!(std::isnormal(x) && x > 0)) return false;
        const std::int64_t got = take(b, x, left);
        if (got < left) {
            at.taken += got;
            return false;
        }
    }
    return true;
}

// v's frame, where it holds: v's binade from its bits (2^ev <= |v| <
// 2^(ev+1) for a normal v), its spacing w = 2^(ev - 23) and 1/w, and
// 2^(ev+1) at most the bound on v's side, so that every landing in it is
// inside.
void value_walk::enter_frame(const walk_bounds& b) {
    using layout = binary_layout<binary32>;
    const std::uint32_t vb = bits_of(v_);
    const int ev = static_cast<int>((vb >> layout::fraction_bits) & layout::max_biased) - layout::bias;
    positive_ = (vb & layout::sign_bit) == 0;
    const binary32 bound = positive_ ? b.above : b.below;
    if (ev < -100 || ev > 100 || power_of_two<binary32>(ev + 1) > bound) return;
    unit_ = power_of_two<binary32>(ev - layout::fraction_bits);
    inverse_ = power_of_two<binary32>(layout::fraction_bits - ev);
    big_v_ = static_cast<std::int64_t>(v_ * inverse_);
    framed_ = true;
}
