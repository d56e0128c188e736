#include "compare/methods/kahan_runs.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"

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
// s - c' rounds to s (s + y = s - c'). Take 2^es <= |s| < 2^(es+1) and
// u = 2^(es - 23), the spacing of the binary32 numbers there. s's neighbour
// away from 0 is u away; the one toward 0 too, but u / 2 when |s| = 2^es.
// Let h be half the spacing on the side where s - c' falls: toward 0 when
// c' has s's sign; h_above for c' > 0 and h_below for c' < 0. Where
// |c'| < h, s - c' rounds to s; where |c'| > h, it does not (the sum is
// nearer the neighbour, or beyond it); |c'| = h is a tie, decided by s's
// parity. h is a power of two: 2^(es - 24), or 2^(es - 25) toward 0 from
// |s| = 2^es.
//
// So one step while s stays is one subtraction, c' = c - x, checked:
// c' < h_above and c' > -h_below. Where the check fails (s moves, or a tie
// might keep it) the step is left to the term loop, which decides it.
//
// c's frame, for whole stretches of steps at once. c = C v, v = 2^(ec - 23),
// 2^23 <= |C| < 2^24. Between 2^ec and 2^(ec+1) (on either side of 0) the
// binary32 numbers are the multiples of v, so a real z there rounds to the
// multiple of v nearest z. With tau = x / v, c - x = (C - tau) v. Let K be
// the integer nearest tau; when tau is not halfway between two integers,
// (C - tau) v rounds to (C - K) v when 2^23 + 1 <= |C - K| <= 2^24 - 1
// with C's sign (then C - tau lies within (2^23 + 1/2, 2^24 - 1/2) in
// magnitude, inside the frame, nearest C - K, and not halfway). So from C
// each step lands on the next of C - K, C - 2K, ... while those stay in
// that range: an arithmetic progression, monotonic, so its landings all lie
// in the range when its last does (its first lies between C and the last).
// With x > 0, K >= 0: for C > 0 the landings fall toward 2^23 + 1, for
// C < 0 away from 0 toward -(2^24 - 1), and the bounds the other way hold
// from C itself (K = 0 included: c - x is then within half a spacing below
// c, and c stays; for C > 0 this needs C >= 2^23 + 1 like any landing).
// Every such landing c' has C's sign and 2^ec < |c'| < 2^(ec+1), so when
// 2^(ec+1) <= h on c's side, s stays at every one of them. Then the first
// n steps of a run leave s as it is and move c to (C - nK) v, n the largest
// count whose last landing lies in the range. (C - nK) v converts back
// exactly: |C - nK| < 2^24 is a binary32 integer and v a power of two.
// Halfway taus, c outside the frame's domain, and the step that leaves the
// frame are the checked single steps above.
//
// The arithmetic is exact. Frames are taken for c normal with ec in
// [-100, 100] and x > 0 normal, s normal with es in [-100, 100]: v and 1/v
// are normal powers of two, tau = x 2^(23 - ec) is x scaled by a power of
// two, exact unless it falls below 2^-126, where it is far below 1/2, K = 0
// and no tie; a tau above 2^22 is left to single steps, so K fits the
// rounding nearest_integer does, tau - K is exact (Sterbenz, or K = 0), and
// the products of integers below 2^25 fit in 64 bits.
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
namespace {

constexpr std::int32_t frame_low = std::int32_t{1} << 23;
constexpr std::int32_t frame_high = (std::int32_t{1} << 24) - 1;

// The integer nearest v, ties to even, for |v| <= 2^22: v + 1.5 * 2^23 lies
// in [2^23, 2^24], where the spacing is 1; the subtraction is exact.
inline binary32 nearest_integer(binary32 v) {
    const binary32 shift = 0x1.8p23f;
    return (v + shift) - shift;
}

// The bounds of s in b, recomputed only when s has changed; false outside
// the domain.
bool bounds_of(binary32 s, s_bounds& b) {
    if (b.s_bits == bits_of(s) && b.valid) return true;
    b.s_bits = bits_of(s);
    const auto p = decompose(s);
    const int es = p.exponent + binary_layout<binary32>::fraction_bits;  // 2^es <= |s| < 2^(es+1)
    b.valid = p.kind == value_class::finite && p.significand >= (std::uint32_t{1} << 23) && es >= -100 && es <= 100;
    if (!b.valid) return false;
    const binary32 away = power_of_two<binary32>(es - 24);
    const binary32 toward = p.significand == (std::uint32_t{1} << 23) ? away / 2 : away;
    b.above = p.negative ? away : toward;
    b.below = p.negative ? toward : away;
    return true;
}

// Below this many terms from 0, c's binades hold a few steps each, and the
// single steps cost less than a frame for each.
constexpr binary32 near_zero_terms = 32;

}  // namespace

// c's walk over runs of terms x > 0 while s stays: checked single steps
// near 0 and where a frame does not hold, frames elsewhere. While a frame
// holds, c is kept as its integer C from run to run (c = C v), and written
// back only when a step leaves the frame or the walk ends.
class c_walk {
public:
    explicit c_walk(binary32& c) : c_(c) {}
    ~c_walk() { settle(); }
    c_walk(const c_walk&) = delete;
    c_walk& operator=(const c_walk&) = delete;

    // The steps of `count` terms x (> 0, normal) that leave s (with bounds
    // b) as it is, their number returned: fewer than count where the next
    // step may move s, which is the term loop's (c is then written back).
    std::int64_t take(const s_bounds& b, binary32 x, std::int64_t count) {
        // (Locals, not the members, in the loops: the compiler keeps them in
        // registers, where a store through c_ would be reloaded each step.)
        const binary32 near_zero = near_zero_terms * x, above = b.above, below = -b.below;
        const std::int64_t all = count;
        while (count > 0) {
            if (!framed_ && !(std::fabs(c_) < near_zero)) enter_frame(b);
            if (framed_) {
                const binary32 tau = x * inverse_;
                if (tau <= 0x1p22f) {
                    const binary32 k = nearest_integer(tau);
                    if (std::fabs(tau - k) != 0.5f) {
                        const auto step = static_cast<std::int64_t>(k);
                        // Room for the landings: down to 2^23 + 1 above 0,
                        // down to -(2^24 - 1) below it.
                        const std::int64_t room = positive_ ? big_c_ - (frame_low + 1) : big_c_ + frame_high;
                        if (room >= 0) {
                            if (step == 0 || (count <= room && count * step <= room)) {
                                big_c_ -= count * step;
                                return all;
                            }
                            // (Quotients of integers below 2^25: 32-bit division, the quicker.)
                            const std::int64_t n = static_cast<std::int32_t>(room) / static_cast<std::int32_t>(step);
                            big_c_ -= n * step;
                            count -= n;
                        }
                    }
                }
                settle();
            }
            // One checked step, and more while c stays near 0.
            binary32 c = c_;
            bool stays = true;
            do {
                const binary32 next = c - x;
                stays = next < above && next > below;
                if (!stays) break;
                c = next;
                --count;
            } while (count > 0 && std::fabs(c) < near_zero);
            c_ = c;
            if (!stays) break;
        }
        return all - count;
    }

    // c written back from its frame.
    void settle() {
        if (!framed_) return;
        c_ = static_cast<binary32>(big_c_) * unit_;
        framed_ = false;
    }

private:
    // c's frame, where it holds: c's binade from its bits (ec = biased -
    // 127), its spacing v = 2^(ec - 23) and 1/v built the same way, and
    // 2^(ec+1) <= h on c's side, so that s stays at every landing in it.
    void enter_frame(const s_bounds& b) {
        const std::uint32_t cb = bits_of(c_);
        const int biased = static_cast<int>((cb >> 23) & 0xffu);
        positive_ = (cb >> 31) == 0;
        const binary32 h = positive_ ? b.above : b.below;
        if (biased < 27 || biased > 227 || from_bits<binary32>(static_cast<std::uint32_t>(biased + 1) << 23) > h)
            return;
        unit_ = from_bits<binary32>(static_cast<std::uint32_t>(biased - 23) << 23);
        inverse_ = from_bits<binary32>(static_cast<std::uint32_t>(277 - biased) << 23);
        big_c_ = static_cast<std::int64_t>(c_ * inverse_);
        framed_ = true;
    }

    binary32& c_;
    bool framed_ = false;
    bool positive_ = true;
    std::int64_t big_c_ = 0;
    binary32 unit_ = 0.0f, inverse_ = 0.0f;
};



void kahan_run_accumulator::step(binary32 x) {
    add(x, 0);
    ++terms_stepped;
}

void kahan_run_accumulator::add_run(binary32 x, std::int64_t count) {
    s_bounds b;
    c_walk walk(c);
    add_positive_run(x, count, b, walk);
}

// With shortcuts and x > 0 normal: the walk while s stays, a step of the
// term loop where it stops; anything else, the term loop.
void kahan_run_accumulator::add_positive_run(binary32 x, std::int64_t count, s_bounds& b, c_walk& walk) {
    const bool shortcut = method == run_method::shortcuts && std::isnormal(x) && x > 0;
    if (!shortcut) walk.settle();
    while (count > 0) {
        if (shortcut && bounds_of(s, b)) {
            count -= walk.take(b, x, count);
            if (count == 0) return;
        }
        walk.settle();
        step(x);
        --count;
    }
}

void kahan_run_accumulator::add_alternating_run(binary32 first, std::int64_t count) {
    if (count <= 0) return;
    step(first);
    --count;
    while (count >= 2) {
        const std::uint32_t s_before = bits_of(s), c_before = bits_of(c);
        step(-first);
        step(first);
        count -= 2;
        if (method == run_method::shortcuts && bits_of(s) == s_before && bits_of(c) == c_before) count %= 2;
    }
    if (count == 1) step(-first);
}

void kahan_run_accumulator::add_runs(const term_runs& runs, bool alternating) {
    if (alternating) {
        for (std::int32_t k = 0; k < runs.size; ++k)
            add_alternating_run((runs.first[k] & 1) != 0 ? runs.magnitude[k] : -runs.magnitude[k], runs.count[k]);
        return;
    }
    s_bounds b;
    c_walk walk(c);
    for (std::int32_t k = 0; k < runs.size; ++k) add_positive_run(runs.magnitude[k], runs.count[k], b, walk);
}
