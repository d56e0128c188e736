#include "compare/shortcuts/frame_walk.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "base/require.h"

// THE WALK, IN ANY BINARY FORMAT
//
// F has precision p and the normal exponents e_min .. e_max; its values are
// held in a binary type H of at least p bits (binary32 holds the 16-bit
// formats) whose operations, rounded once to F, are F's (format_arithmetic.h).
// A step is one subtraction, v' = v - x rounded to F, checked: v' < above
// and v' > -below; where the check fails the step is not taken.
//
// v's frame, for whole stretches of steps at once. v = V w,
// w = 2^(ev - p + 1), 2^(p-1) <= |V| < 2^p (the integer frame,
// base/binary_parts.h). Between 2^ev and 2^(ev+1) (on either side of 0) F's
// numbers are the multiples of w, so a real z there rounds to the multiple
// of w nearest z. With tau = x / w, v - x = (V - tau) w. Let K be the
// integer nearest tau; when tau is not halfway between two integers,
// (V - tau) w rounds to (V - K) w when 2^(p-1) + 1 <= |V - K| <= 2^p - 1
// with V's sign (then V - tau lies within (2^(p-1) + 1/2, 2^p - 1/2) in
// magnitude, inside the frame, nearest V - K, and not halfway). So from V
// each step lands on the next of V - K, V - 2K, ... while those stay in
// that range: an arithmetic progression, monotonic, so its landings all lie
// in the range when its last does (its first lies between V and the last).
// With x > 0, K >= 0: for V > 0 the landings fall toward 2^(p-1) + 1, for
// V < 0 away from 0 toward -(2^p - 1), and the bounds the other way hold
// from V itself (K = 0 included: v - x is then within half a spacing below
// v, and v stays; for V > 0 this needs V >= 2^(p-1) + 1 like any landing).
// Every such landing v' has V's sign and 2^ev < |v'| < 2^(ev+1), so when
// 2^(ev+1) <= the bound on v's side, every one of them lies inside the
// bounds. Then the first n steps of a run move v to (V - nK) w, n the
// largest count whose last landing lies in the range. (V - nK) w converts
// back exactly: |V - nK| < 2^p is an integer of H and w a power of two.
// A halfway tau (tau = K +- 1/2, K even, as nearest_integer rounds) from an
// even V: the landing L = V - K is even, so within the range above it lies
// in 2^(p-1) + 2 <= |L| <= 2^p - 2, and v - x = (L -+ 1/2) w, of magnitude
// within [2^(p-1) + 3/2, 2^p - 3/2], lies inside the frame halfway between
// L and its neighbour L -+ 1, and rounds to the even one of the two, L. L
// is even again, so every step of the run lands on the next of V - K,
// V - 2K, ... as before, with the same range. From an odd V a halfway tau
// is a checked single step, which lands on an even V. v outside the
// frame's domain, and the step that leaves the frame are checked single
// steps too.
//
// The arithmetic is exact. Frames are taken for v normal in F, with
// ev in [frame_low, e_max - 1] (below) so that 2^(ev+1) is finite, and
// x > 0 normal: w and 1/w are normal powers of two of H, tau = x 2^(p-1-ev)
// is x scaled by a power of two, exact unless it falls below H's normal
// range, where it is far below 1/2, K = 0 and no tie; a tau above 2^(p-2)
// is left to single steps, so K fits the rounding nearest_integer does in
// H, tau - K is exact (Sterbenz, or K = 0), and the products of integers
// below 2^(p+1) fit in 64 bits (p <= 30 here).
//
// Modes the argument covers: round to nearest, ties to even (a step lands on
// the nearest multiple of w, a halfway one on the even one).
namespace {

// The integer nearest v, ties to even, for |v| <= 2^(q-2), q the held
// type's precision: v + 1.5 * 2^(q-1) lies in [2^(q-1), 2^q], where the
// spacing is 1; the subtraction is exact. (H's own operations, exact here,
// so no rounding to F.)
template <class V>
inline V nearest_integer(V v) {
    const V shift = static_cast<V>(3) * power_of_two<V>(binary_layout<V>::fraction_bits - 1);
    return (v + shift) - shift;
}

// Below this many terms from 0, v's binades hold a few steps each, and the
// single steps cost less than a frame for each.
constexpr int near_zero_terms = 32;

}  // namespace

template <class F>
std::int64_t binary_frame_walk<F>::take(const basic_walk_bounds<V>& b, V x, std::int64_t count) {
    static_assert(F::mode == rounding_mode::nearest_even, "the walk in a frame is proved to nearest, ties to even only");
    using facts = frame_facts<F>;
    SUMERR_REQUIRE(std::isnormal(x) && x > 0 && count >= 0 && rounds_to_nearest());
    // (Locals, not the members, in the loops: the compiler keeps them in
    // registers, where a store through v_ would be reloaded each step.)
    const V near_zero = static_cast<V>(near_zero_terms) * x, above = b.above, below = -b.below;
    const std::int64_t all = count;
    while (count > 0) {
        if (!framed_ && !(std::fabs(v_) < near_zero)) enter_frame(b);
        if (framed_) {
            const V tau = x * inverse_;
            if (tau <= facts::largest_tau) {
                const V k = nearest_integer(tau);
                if (std::fabs(tau - k) != V(0.5) || (big_v_ & 1) == 0) {
                    const auto step = static_cast<std::int64_t>(k);
                    // Room for the landings: down to 2^(p-1) + 1 above 0,
                    // down to -(2^p - 1) below it.
                    const std::int64_t room = positive_ ? big_v_ - (facts::low + 1) : big_v_ + facts::high;
                    if (room >= 0) {
                        if (step == 0 || (count <= room && count * step <= room)) {
                            big_v_ -= count * step;
                            return all;
                        }
                        // (Quotients of integers below 2^(p+1): 32-bit division, the quicker.)
                        const std::int64_t n = static_cast<std::int32_t>(room) / static_cast<std::int32_t>(step);
                        big_v_ -= n * step;
                        count -= n;
                    }
                }
            }
            settle();
        }
        // One checked step, and more while v stays near 0.
        V v = v_;
        bool stays = true;
        do {
            const V next = sub<F>(v, x);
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
template <class F>
[[gnu::flatten]] bool binary_frame_walk<F>::take_runs(const basic_walk_bounds<V>& b, const term_runs& runs, run_position& at) {
    for (; at.run < runs.size; ++at.run, at.taken = 0) {
        const V x = runs.magnitude[at.run];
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
// 2^(ev+1) for a normal v; the 16-bit formats' normal numbers are normal in
// binary32, with the same exponent), its spacing w = 2^(ev - p + 1) and
// 1/w, and 2^(ev+1) at most the bound on v's side, so that every landing in
// it is inside.
template <class F>
void binary_frame_walk<F>::enter_frame(const basic_walk_bounds<V>& b) {
    using layout = binary_layout<V>;
    using facts = frame_facts<F>;
    const auto vb = bits_of(v_);
    const int ev = static_cast<int>((vb >> layout::fraction_bits) & layout::max_biased) - layout::bias;
    positive_ = (vb & layout::sign_bit) == 0;
    const V bound = positive_ ? b.above : b.below;
    if (ev < facts::ev_low || ev > facts::ev_high || power_of_two<V>(ev + 1) > bound) return;
    unit_ = power_of_two<V>(ev - facts::p + 1);
    inverse_ = power_of_two<V>(facts::p - 1 - ev);
    big_v_ = static_cast<std::int64_t>(v_ * inverse_);
    framed_ = true;
}

// BINARY64 WALKED UP
//
// The frame above with p = 53 and the steps upward. With 2^e <= d < 2^(e+1),
// w = 2^(e - 52), D = d / w in [2^52, 2^53) and tau = x / w (d and x
// normal, w and 1/w normal powers of two: exact scalings), let K be the
// whole number nearest tau, tau not halfway between two: d + x =
// (D + tau) w lies strictly within half a spacing of (D + K) w, and when
// D + K <= 2^53 - 1 that lies in [2^e, 2^(e+1)), where binary64's numbers
// are the multiples of w: the step lands on (D + K) w. Each landing is
// again a D of the same frame, so n steps land on D + nK for every
// n <= (2^53 - 1 - D) / K. The integers stay below 2^53, exact in 64 bits
// and in binary64 (tau < 2^51 here, so K is tau rounded at the units by
// adding 2^52, ties to even, and a tie shows as |tau - K| = 1/2); (D + nK) w
// is exact. The step that leaves the binade is one plain step (its landing
// is 2^(e+1) or above, in the next frame); a tie, K = 0 and tau at or above
// 2^51 end the walk.
//
// Modes the argument covers: round to nearest, ties to even.
std::int64_t binary64_walk_up(double& d, double x, std::int64_t count) {
    static_assert(hardware_mode == rounding_mode::nearest_even, "the walk in a frame is proved to nearest only");
    using layout = binary_layout<double>;
    SUMERR_REQUIRE(std::isnormal(x) && x > 0 && count >= 0 && rounds_to_nearest());
    constexpr std::int64_t top = (std::int64_t{1} << 53) - 1;
    const std::int64_t all = count;
    while (count > 0 && std::isnormal(d) && d > 0) {
        const int e = static_cast<int>((bits_of(d) >> layout::fraction_bits) & layout::max_biased) - layout::bias;
        if (e - 52 < 1 - layout::bias || 52 - e > layout::bias) break;  // w or 1/w not normal
        const double inverse = power_of_two<double>(52 - e);
        const double tau = x * inverse;
        if (!std::isnormal(tau) || !(tau < 0x1p51)) break;
        const double k = (tau + 0x1p52) - 0x1p52;
        if (k == 0 || std::fabs(tau - k) == 0.5) break;
        const auto big_d = static_cast<std::int64_t>(d * inverse);
        const auto step = static_cast<std::int64_t>(k);
        const std::int64_t n = std::min(count, (top - big_d) / step);
        if (n > 0) {
            d = static_cast<double>(big_d + n * step) * power_of_two<double>(e - 52);
            count -= n;
            continue;
        }
        d = d + x;  // the step into the next binade, plain
        --count;
    }
    return all - count;
}

template class binary_frame_walk<binary32_arithmetic>;
template class binary_frame_walk<binary16_arithmetic>;
template class binary_frame_walk<bfloat16_arithmetic>;
