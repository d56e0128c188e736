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
// symmetric). So while s stays, c alone moves: c' = c - x rounded, the
// ordinary sum of the terms -x from c. And t = s exactly when s - c' rounds
// to s (s + y = s - c'). Take 2^es <= |s| < 2^(es+1) and u = 2^(es - 23),
// the spacing of the binary32 numbers there. s's neighbour away from 0 is u
// away; the one toward 0 too, but u / 2 when |s| = 2^es. Let h be half the
// spacing on the side where s - c' falls: toward 0 when c' has s's sign.
// Where |c'| < h, s - c' rounds to s; where |c'| > h, it does not (the sum
// is nearer the neighbour, or beyond it). h is a power of two: 2^(es - 24),
// or 2^(es - 25) toward 0 from |s| = 2^es.
//
// c's frame. c = C v, v = 2^(ec - 23), 2^23 <= |C| < 2^24. Between 2^ec and
// 2^(ec+1) (on either side of 0) the binary32 numbers are the multiples of
// v, so a real z there, |z| within [2^ec, 2^(ec+1)], rounds to the multiple
// of v nearest z, and a z halfway between two of them to the one with the
// even significand, which for N v, 2^23 <= |N| < 2^24, is |N|: the even N.
// With tau = -x / v, c - x = (C + tau) v. Let K be the integer nearest tau,
// ties to even.
//  * tau not halfway: (C + tau) v rounds to (C + K) v when
//    2^23 + 1 <= |C + K| <= 2^24 - 1 with C's sign (then C + tau lies
//    within (2^23 + 1/2, 2^24 - 1/2) in magnitude, inside the frame, nearest
//    C + K).
//  * tau halfway (tau = K +- 1/2 with K even): from an even N the sum lies
//    halfway between N + K and N + K +- 1, and rounds to N + K, the even one,
//    when both lie in the frame: an even N + K in that same range,
//    2^23 + 2 <= |N + K| <= 2^24 - 2, makes sure of it. From an odd C the
//    first step is left to the term loop.
// Either way, from C (even for a tie) each step lands on the next of
// C + K, C + 2K, ... while those stay in that range: c's steps are an
// arithmetic progression. It is monotonic, so its landings all lie in the
// range when its first and its last do. Every such landing c' has C's sign
// and 2^ec < |c'| < 2^(ec+1). So when 2^(ec+1) <= h on c's side, s stays at
// every landing of the frame (and when h <= 2^ec, at none: the shortcut is
// taken only in the first case). Then the first n steps of a run leave s as
// it is and move c to (C + nK) v, where n is the largest count whose
// landings C + K .. C + nK all lie in the range. (C + nK) v converts back
// exactly: |C + nK| < 2^24 is a binary32 integer and v a power of two.
//
// The arithmetic is exact. The shortcut is taken only for s and c normal
// with es and ec in [-100, 100] and x normal: tau = -x 2^(23 - ec) is x
// scaled by a power of two, exact unless it falls below 2^-126, where it is
// far below 1/2, K = 0 and no tie either way; a |tau| above 2^22 (or an
// infinite one) goes to the term loop, so K fits the rounding
// nearest_integer does, tau - K is exact (Sterbenz, or K = 0), and the
// integers (below 2^25, times a count up to 2^25) fit in 64 bits.
// Everything else (s moving, c leaving its binade or the range, c = 0, a tie
// from an odd C, a state or term outside the domain) is one step of the term
// loop, after which the frames are taken anew.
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

// a = value * 2^(exponent - 23), 2^23 <= |value| < 2^24.
struct kahan_frame {
    int exponent;
    std::int32_t value;
};

// False for zero, subnormal and far-out values.
bool frame_of(binary32 a, kahan_frame& f) {
    const auto p = decompose(a);
    if (p.kind != value_class::finite || p.significand < (std::uint32_t{1} << 23)) return false;
    f.exponent = p.exponent + binary_layout<binary32>::fraction_bits;
    const auto value = static_cast<std::int32_t>(p.significand);
    f.value = p.negative ? -value : value;
    return f.exponent >= -100 && f.exponent <= 100;
}

// The integer nearest v, ties to even, for |v| <= 2^22: v + 1.5 * 2^23 lies
// in [2^23, 2^24], where the spacing is 1; the subtraction is exact.
inline binary32 nearest_integer(binary32 v) {
    const binary32 shift = 0x1.8p23f;
    return (v + shift) - shift;
}

// The frames of (s, c) in f; false outside the domain, or where s moves at
// every landing of c's frame.
bool take_frames(binary32 s, binary32 c, kahan_frames& f) {
    kahan_frame fs, fc;
    if (!frame_of(s, fs) || !frame_of(c, fc)) return false;
    const bool toward_zero = (fs.value > 0) == (fc.value > 0);
    const int h = fs.exponent - 24 - (toward_zero && (fs.value == frame_low || fs.value == -frame_low));
    if (fc.exponent + 1 > h) return false;
    const std::int32_t side = fc.value > 0 ? 1 : -1;
    f.s_bits = bits_of(s);
    f.c_bits = bits_of(c);
    f.unit = power_of_two<binary32>(fc.exponent - 23);
    f.inverse = power_of_two<binary32>(23 - fc.exponent);
    f.value = fc.value;
    f.lo = std::min(side * (frame_low + 1), side * frame_high);
    f.hi = std::max(side * (frame_low + 1), side * frame_high);
    return true;
}

// The largest n <= count with every landing c + j d (j = 1 .. n) in
// [lo, hi] (a range of fewer than 2^24 integers): the landings are
// monotonic, so the first and the last decide. A step d != 0 leaves the
// range within 2^24 steps, so `end` needs no more than 2^25 of them.
inline std::int64_t steps_inside(std::int64_t c, std::int64_t d, std::int64_t lo, std::int64_t hi,
                                 std::int64_t count) {
    const std::int64_t first = c + d, end = c + std::min(count, std::int64_t{1} << 25) * d;
    if (first < lo || first > hi) return 0;
    if (lo <= end && end <= hi) return count;  // also every d == 0
    // (Quotients of integers below 2^25: 32-bit division, the quicker.)
    const auto room = static_cast<std::int32_t>(d > 0 ? hi - c : c - lo);
    return room / static_cast<std::int32_t>(d > 0 ? d : -d);
}

// The first steps of `count` terms x from (s, c) that leave s as it is, as
// far as c's frame shows them: c moved over them, and their number returned
// (0: the next step is the term loop's).
std::int64_t steps_while_s_stays(binary32 s, binary32& c, binary32 x, std::int64_t count, kahan_frames& f) {
    if (!f.taken || bits_of(s) != f.s_bits || bits_of(c) != f.c_bits) {
        f.taken = take_frames(s, c, f);
        if (!f.taken) return 0;
    }
    if (!std::isnormal(x)) return 0;
    const binary32 tau = -x * f.inverse;
    if (!(std::fabs(tau) <= 0x1p22f)) return 0;
    const binary32 k = nearest_integer(tau);
    if (std::fabs(tau - k) == 0.5f && (f.value & 1) != 0) return 0;  // a tie from an odd C
    const auto d = static_cast<std::int64_t>(k);
    const std::int64_t n = steps_inside(f.value, d, f.lo, f.hi, count);
    if (n == 0) return 0;
    f.value = static_cast<std::int32_t>(f.value + n * d);
    c = static_cast<binary32>(f.value) * f.unit;
    f.c_bits = bits_of(c);
    return n;
}

// NEAR 0, ONE SUBTRACTION A STEP
//
// Where c is within a few terms of 0 its binades hold a step or a few
// each, and taking c's frame for each of them costs more than the steps.
// There, with x > 0, the steps are taken as c' = c - x rounded alone, for as
// long as s stays: by the argument above, s stays at a step exactly when the
// c' = (c - x) rounded it would land on has |c'| < h on its side (s - c'
// then lies within half a spacing of s, not halfway), and then that c' is
// the step's new c, bit for bit (t - s = +0, and +0 - y = -y; where
// x - c = 0 exactly both are +0). The loop keeps every landing inside
// (-h_below, h_above), h_above and h_below the half-spacings for c' > 0 and
// c' < 0 (toward 0 from s for a c' with s's sign, away from it otherwise):
//  * above: it starts from c < h_above, and c - x < c rounds to at most c
//    (rounding is monotonic and c is a binary32 value);
//  * below: it steps only from c > floor, floor = -min(h_below / 2, 32 x),
//    with x <= h_below / 4, so c - x > -3 h_below / 4, which is a binary32
//    value, and rounds to at least that, above -h_below.
// The floor also hands c back to its frames once it is past the binades
// near 0. A step is one subtraction, where the term loop's is four.
constexpr binary32 near_zero_terms = 32;

std::int64_t steps_near_zero(binary32 s, binary32& c, binary32 x, std::int64_t count) {
    const auto ps = decompose(s);
    if (ps.kind != value_class::finite || ps.significand < (std::uint32_t{1} << 23) || !std::isnormal(x) || x < 0)
        return 0;
    const int es = ps.exponent + binary_layout<binary32>::fraction_bits;  // 2^es <= |s| < 2^(es+1)
    if (es < -100 || es > 100) return 0;
    const binary32 away = power_of_two<binary32>(es - 24);
    const binary32 toward = ps.significand == (std::uint32_t{1} << 23) ? away / 2 : away;
    const binary32 h_above = ps.negative ? away : toward, h_below = ps.negative ? toward : away;
    if (!(c < h_above) || !(x <= h_below / 4)) return 0;
    const binary32 floor = -std::min(h_below / 2, near_zero_terms * x);
    binary32 walk = c;
    std::int64_t n = 0;
    while (n < count && walk > floor) {
        walk = walk - x;
        ++n;
    }
    c = walk;
    return n;
}

// WHOLE RUNS IN ONE FRAME
//
// steps_while_s_stays takes a run whole when every landing of it lies in
// c's range; it then leaves s and the frame as they were (the landings stay
// in c's binade, and s stays at every landing of it), so the next run starts
// from the same frame with c at (C + count K) v. The landings of a run are
// monotonic, so its first and its last decide. Here a batch of runs is taken
// so, one run after another, for as long as every run is taken whole and
// none of them halves a step (a tie: left to steps_while_s_stays, which
// knows the parity it needs); the first run that is not is left to the
// run-by-run path. The result is the run-by-run path's, without the frame
// being checked and c converted for every run.
std::int32_t whole_runs_in_frame(binary32 s, binary32& c, const term_runs& runs, std::int32_t from,
                                 kahan_frames& f) {
    if (!f.taken || bits_of(s) != f.s_bits || bits_of(c) != f.c_bits) {
        f.taken = take_frames(s, c, f);
        if (!f.taken) return from;
    }
    std::int64_t value = f.value;
    std::int32_t k = from;
    for (; k < runs.size; ++k) {
        const binary32 x = runs.magnitude[k];
        if (!std::isnormal(x)) break;
        const binary32 tau = -x * f.inverse;
        if (!(std::fabs(tau) <= 0x1p22f)) break;
        const binary32 kf = nearest_integer(tau);
        if (std::fabs(tau - kf) == 0.5f) break;
        const auto d = static_cast<std::int64_t>(kf);
        const std::int64_t first = value + d, last = value + runs.count[k] * d;
        if (first < f.lo || first > f.hi || last < f.lo || last > f.hi) break;
        value = last;
    }
    if (k > from) {
        f.value = static_cast<std::int32_t>(value);
        c = static_cast<binary32>(f.value) * f.unit;
        f.c_bits = bits_of(c);
    }
    return k;
}

}  // namespace

void kahan_run_accumulator::step(binary32 x) {
    add(x, 0);
    ++terms_stepped;
}

void kahan_run_accumulator::add_run(binary32 x, std::int64_t count) {
    // Near 0, c's binades hold a few steps each (about |c| / |x|): there
    // single steps (one subtraction each where s provably stays) cost less
    // than taking a frame for each binade.
    const binary32 near_zero = near_zero_terms * std::fabs(x);
    while (count > 0) {
        if (method == run_method::shortcuts) {
            if (!(std::fabs(c) < near_zero)) {
                count -= steps_while_s_stays(s, c, x, count, frames);
            } else if (const std::int64_t n = steps_near_zero(s, c, x, count); n > 0) {
                count -= n;
                terms_stepped += n;
                continue;
            }
            if (count == 0) return;
        }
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
    for (std::int32_t k = 0; k < runs.size;) {
        if (!alternating && method == run_method::shortcuts) {
            k = whole_runs_in_frame(s, c, runs, k, frames);
            if (k == runs.size) break;
        }
        const binary32 x = runs.magnitude[k];
        if (alternating) {
            add_alternating_run((runs.first[k] & 1) != 0 ? x : -x, runs.count[k]);
        } else {
            add_run(x, runs.count[k]);
        }
        ++k;
    }
}
