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
// to s (s + y = s - c'). Take s = A u, u = 2^(es - 23), 2^es <= |s| <
// 2^(es+1), 2^23 <= |A| < 2^24. For s > 0 the binary32 neighbours of s are
// s + u above and s - w below, w = u except w = u / 2 when A = 2^23; s - c'
// rounds to s exactly when -u/2 <= c' <= w/2, with both ends only when A is
// even (at an end the sum is halfway, and the tie goes to the even
// significand: s's when A is even, the neighbour's when A is odd, including
// 2^(es+1) above A = 2^24 - 1). For s < 0, mirrored: -w/2 <= c' <= u/2.
//
// c's frame. c = C v, v = 2^(ec - 23), 2^23 <= |C| < 2^24. Between 2^ec and
// 2^(ec+1) (on either side of 0) the binary32 numbers are the multiples of
// v, so a real z there, |z| within [2^ec, 2^(ec+1)], rounds to the multiple
// of v nearest z, and a z halfway between two of them to the one with the
// even significand, which for N v, 2^23 <= |N| < 2^24, is |N|: the even N.
// With tau = -x / v, c - x = (C + tau) v. Let K be the integer nearest tau,
// ties to even.
//  * tau not halfway: (C + tau) v rounds to (C + K) v when
//    2^23 + 1 <= |C + K| <= 2^24 - 1 (then C + tau lies within
//    (2^23 + 1/2, 2^24 - 1/2) in magnitude, inside the frame, nearest C + K).
//  * tau halfway (tau = K +- 1/2 with K even): from an even N the sum lies
//    halfway between N + K and N + K +- 1, and rounds to N + K, the even one,
//    when both lie in the frame, which 2^23 + 2 <= |N + K| <= 2^24 - 2 makes
//    sure of. From an odd C the first step is left to the term loop.
// Either way, from C (even for a tie) each step lands on the next of
// C + K, C + 2K, ... while those stay in the frame's range above, and the
// same sign: c's steps are an arithmetic progression D = K. It is monotonic,
// so its landings all lie in a range of integers [lo, hi] when its first and
// last do. With P = (u / 2) / v = 2^(es - ec - 1), an integer when
// es - ec >= 2 (and p = P / 2 when A = 2^23, else P, also an integer), s
// stays over exactly the landings N of [-P, p] for s > 0, [-p, P] for s < 0,
// shrunk by 1 at both ends when A is odd. So the first n steps of a run
// leave s as it is and move c to (C + nK) v, where n is the largest count
// whose landings C + K .. C + nK all lie in the frame's range and in s's.
// (C + nK) v converts back exactly: |C + nK| < 2^24 is a binary32 integer
// and v a power of two.
//
// The arithmetic is exact. The shortcut is taken only for s and c normal
// with es and ec in [-100, 100], es >= ec + 2, and x normal: tau = -x 2^(23
// - ec) is x scaled by a power of two, exact unless it falls below 2^-126,
// where it is far below 1/2, K = 0 and no tie either way; a |tau| above 2^22
// (or an infinite one) goes to the term loop, so K fits the rounding
// nearest_integer does, tau - K is exact (Sterbenz, or K = 0), and the
// integers (below 2^25, times a count) fit in 64 bits. Everything else (s
// moving, c leaving its binade or the frame's range, c = 0, a tie from an
// odd C, a state or term outside the domain) is one step of the term loop,
// after which the frames are taken anew.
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

struct landing_range {
    std::int64_t lo, hi;
};

// The landings N of c' = N v after which s stays.
landing_range where_s_stays(const kahan_frame& fs, const kahan_frame& fc) {
    // Beyond 2^25, P is beyond every landing (|N| < 2^24) anyway.
    const std::int64_t p = std::int64_t{1} << std::min(fs.exponent - fc.exponent - 1, 25);
    const std::int32_t a = fs.value < 0 ? -fs.value : fs.value;
    const std::int64_t p_toward_zero = a == frame_low ? p / 2 : p;
    const std::int64_t open = a & 1;
    if (fs.value > 0) return {-p + open, p_toward_zero - open};
    return {-p_toward_zero + open, p - open};
}

// The landings of c's frame on C's side, one further in for a tie.
landing_range frame_range(std::int32_t c, bool tie) {
    const std::int64_t lo = frame_low + 1 + tie, hi = frame_high - tie;
    return c > 0 ? landing_range{lo, hi} : landing_range{-hi, -lo};
}

// The largest n <= count with every landing c + j d (j = 1 .. n) in r.
std::int64_t steps_inside(std::int64_t c, std::int64_t d, landing_range r, std::int64_t count) {
    if (d == 0) return r.lo <= c && c <= r.hi ? count : 0;
    if (c + d < r.lo || c + d > r.hi) return 0;
    return std::min(count, d > 0 ? (r.hi - c) / d : (c - r.lo) / -d);
}

// The first steps of `count` terms x from (s, c) that leave s as it is, as
// far as c's frame shows them: c moved over them, and their number returned
// (0: the next step is the term loop's).
std::int64_t steps_while_s_stays(binary32 s, binary32& c, binary32 x, std::int64_t count) {
    kahan_frame fs, fc;
    if (!std::isnormal(x) || !frame_of(s, fs) || !frame_of(c, fc) || fs.exponent - fc.exponent < 2) return 0;
    const binary32 tau = -x * power_of_two<binary32>(23 - fc.exponent);
    if (!(std::fabs(tau) <= 0x1p22f)) return 0;
    const binary32 k = nearest_integer(tau);
    const bool tie = std::fabs(tau - k) == 0.5f;
    if (tie && (fc.value & 1) != 0) return 0;
    const landing_range in_frame = frame_range(fc.value, tie), stays = where_s_stays(fs, fc);
    const landing_range r{std::max(in_frame.lo, stays.lo), std::min(in_frame.hi, stays.hi)};
    const auto d = static_cast<std::int64_t>(k);
    const std::int64_t n = steps_inside(fc.value, d, r, count);
    if (n > 0) c = static_cast<binary32>(fc.value + n * d) * power_of_two<binary32>(fc.exponent - 23);
    return n;
}

}  // namespace

void kahan_run_accumulator::add_run(binary32 x, std::int64_t count) {
    while (count > 0) {
        if (method == run_method::shortcuts) {
            count -= steps_while_s_stays(s, c, x, count);
            if (count == 0) return;
        }
        add(x, 0);
        --count;
        ++terms_stepped;
    }
}

void kahan_run_accumulator::add_alternating_run(binary32 first, std::int64_t count) {
    if (count <= 0) return;
    add(first, 0);
    --count;
    while (count >= 2) {
        const std::uint32_t s_before = bits_of(s), c_before = bits_of(c);
        add(-first, 0);
        add(first, 0);
        count -= 2;
        if (method == run_method::shortcuts && bits_of(s) == s_before && bits_of(c) == c_before) count %= 2;
    }
    if (count == 1) add(-first, 0);
}
