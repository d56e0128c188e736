#include "compare/shortcuts/binary64_runs.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/formats/rounding_mode.h"

// THE BINARY64 ACCUMULATOR IN ITS INTEGER FRAME
//
// Frame. A binary64 a with 2^e <= a < 2^(e+1) is A * u with the unit
// u = 2^(e - 52) and an integer 2^52 <= A < 2^53. The binary64 numbers of
// [2^e, 2^(e+1)] are exactly the multiples of u there, both ends included, so
// a real z in that interval rounds to the multiple of u nearest it, and a z
// halfway between two of them to the even multiple (2^(e+1) = 2^53 u counts
// as even: its significand ends in 0).
//
// Adding v >= 0. xi = v / u is v scaled by a power of two, exact while it is
// normal (below that, xi < 2^-1000, and it is compared only with 1/2, where
// its rounding cannot move it across). Let k0 = floor(xi) and phi = xi - k0
// (exact: the fraction bits of xi). Then a + v = (A + k0 + phi) u >= a. With
// phi < 1/2 the nearest multiple is A + k0, with phi > 1/2 it is A + k0 + 1;
// call it A + k. When A + k <= 2^53 - 1, z = a + v < (2^53 - 1/2) u lies in the
// frame and rounds to (A + k) u. So m additions of v land on A + k, A + 2k,
// ..., A + m k, each in the frame while the last is (they increase).
//
// Ties. With phi = 1/2, a + v is halfway between A + k0 and A + k0 + 1 and
// rounds to the even one of them, E. From an even landing L the next sum is
// halfway between L + k0 and L + k0 + 1, the even one of which is
// L + k0 + (k0 mod 2) = L + k': so after the first landing E every addition
// moves by k', and the landings are E, E + k', ..., E + (m - 1) k', again in
// the frame while the last one is.
//
// Signed terms. When xi is an integer (phi = 0), a + v and a - v are the
// multiples A + k0 and A - k0 of u themselves, exact while they stay in
// [2^52, 2^53 - 1]: terms of magnitude v with alternating signs, from sign
// sigma, land on A + sigma k0, A, A + sigma k0, ..., and a run of them ends at
// A + sigma k0 (odd count) or A (even count). Every landing of a chain of such
// runs lies between the least and the largest of those far ends, so checking
// them checks every addition.
//
// Whatever a frame cannot hold (a zero or tiny accumulator, a landing past
// the top of the frame, a fraction under signed terms, an addend too large
// for the integers here) takes the binary64 additions one at a time, after
// which the frame is taken anew. a = A u converts back exactly (A < 2^53).
//
// Modes the argument covers: round to nearest, ties to even, which the
// hardware's binary64 additions these stand for must round in.
namespace {

static_assert(hardware_mode == rounding_mode::nearest_even,
              "the frames give binary64's additions to nearest, ties to even only");

constexpr std::int64_t frame_top = integer_frame<double>::high;
constexpr std::int64_t frame_bottom = integer_frame<double>::low;

struct frame64 {
    double unit;
    double inverse;
    std::int64_t value;  // A
};

// Only for normal a > 0 far enough from both ends of the range that u and
// 1 / u, and xi for every addend here (at most 2^128), are normal.
bool frame_of(double a, frame64& f) {
    const binary_parts<std::uint64_t> p = decompose(a);
    if (p.kind != value_class::finite || p.negative || p.significand < static_cast<std::uint64_t>(frame_bottom) ||
        p.exponent < -900 || p.exponent > 800)
        return false;
    f.unit = power_of_two<double>(p.exponent);
    f.inverse = power_of_two<double>(-p.exponent);
    f.value = static_cast<std::int64_t>(p.significand);
    return true;
}

// The moves of one addend in the frame: k for each addition, or, for a tie,
// k0 to the first landing (then even) and k' after it.
struct addend_moves {
    std::int64_t k;     // the move without a tie; k0 for a tie
    std::int64_t next;  // the moves after the first: k, or k' for a tie
    bool tie;
};

// xi = v / u below 2^31 (xi_limit): every move and every sum of the moves of
// fewer than 2^31 additions fits in 63 bits.
constexpr double xi_limit = 0x1p31;

inline addend_moves moves_of(double xi) {
    const auto k0 = static_cast<std::int64_t>(xi);  // floor: xi >= 0
    const double phi = xi - static_cast<double>(k0);
    if (phi == 0.5) return {k0, k0 + (k0 & 1), true};
    const std::int64_t k = k0 + (phi > 0.5 ? 1 : 0);
    return {k, k, false};
}

// The landing after one addition from A: A + k, the even neighbour for a tie.
inline std::int64_t first_landing(std::int64_t a, const addend_moves& mv) {
    const std::int64_t l = a + mv.k;
    return mv.tie ? l + (l & 1) : l;
}

double add_repeatedly_framed(double a, double v, std::int64_t m) {
    while (m > 0) {
        frame64 f;
        const double xi = frame_of(a, f) ? v * f.inverse : xi_limit;
        if (!(xi < xi_limit)) {
            a = a + v;
            --m;
            continue;
        }
        const addend_moves mv = moves_of(xi);
        const std::int64_t first = first_landing(f.value, mv);
        if (first > frame_top) {
            a = a + v;
            --m;
            continue;
        }
        // Further additions that keep every landing in the frame.
        const std::int64_t more = mv.next == 0 ? m - 1 : std::min(m - 1, (frame_top - first) / mv.next);
        a = static_cast<double>(first + more * mv.next) * f.unit;
        m -= 1 + more;
    }
    return a;
}

inline double signed_term(const term_runs& runs, int k, std::int32_t i, bool alternating) {
    const double x = static_cast<double>(runs.magnitude[k]);
    return alternating && (i & 1) == 0 ? -x : x;
}

double step_run(double a, const term_runs& runs, int k, bool alternating) {
    const std::int32_t end = runs.first[k] + runs.count[k];
    for (std::int32_t i = runs.first[k]; i < end; ++i) a = a + signed_term(runs, k, i, alternating);
    return a;
}

// Every run of positive terms in one frame: false, a untouched, when the
// frame does not hold them all.
bool positive_runs_in_frame(double& a, const term_runs& runs) {
    frame64 f;
    // Magnitudes do not increase: the first run's xi is the largest.
    if (runs.size == 0 || !frame_of(a, f) || !(static_cast<double>(runs.magnitude[0]) * f.inverse < xi_limit))
        return false;
    std::int64_t at = f.value;
    for (int k = 0; k < runs.size; ++k) {
        const addend_moves mv = moves_of(static_cast<double>(runs.magnitude[k]) * f.inverse);
        at = first_landing(at, mv) + (runs.count[k] - 1) * mv.next;
    }
    // The landings increase: the last is the largest.
    if (at > frame_top) return false;
    a = static_cast<double>(at) * f.unit;
    return true;
}

// Every run of alternating terms in one frame, each xi an integer.
bool alternating_runs_in_frame(double& a, const term_runs& runs) {
    frame64 f;
    if (runs.size == 0 || !frame_of(a, f) || !(static_cast<double>(runs.magnitude[0]) * f.inverse < xi_limit))
        return false;
    std::int64_t at = f.value, low = at, high = at;
    bool whole = true;  // every xi an integer
    for (int k = 0; k < runs.size; ++k) {
        const double xi = static_cast<double>(runs.magnitude[k]) * f.inverse;
        const auto k0 = static_cast<std::int64_t>(xi);
        whole &= static_cast<double>(k0) == xi;
        // Without branches: the signs follow the runs' parities, which
        // alternate from run to run.
        const std::int64_t negative = (runs.first[k] & 1) - 1;  // all bits set for an even first index
        const std::int64_t far = at + ((k0 ^ negative) - negative);
        low = std::min(low, far);
        high = std::max(high, far);
        at += (far - at) & -static_cast<std::int64_t>(runs.count[k] & 1);
    }
    if (!whole || low < frame_bottom || high > frame_top) return false;
    a = static_cast<double>(at) * f.unit;
    return true;
}

}  // namespace

double add_repeatedly(double a, double v, std::int64_t m, evaluation how) {
    SUMERR_REQUIRE(std::isfinite(a) && a >= 0 && v >= 0 && m >= 0);
    if (how == evaluation::shortcuts) return add_repeatedly_framed(a, v, m);
    for (std::int64_t j = 0; j < m; ++j) a = a + v;
    return a;
}

double add_runs(double a, const term_runs& runs, bool alternating, evaluation how) {
    SUMERR_REQUIRE(std::isfinite(a));
    if (how == evaluation::shortcuts) {
        SUMERR_REQUIRE(rounds_to_nearest());
        if (alternating ? alternating_runs_in_frame(a, runs) : positive_runs_in_frame(a, runs)) return a;
        // Across a binade of the accumulator (or a frame that does not hold
        // them): run by run, each in the frame it starts in where it can.
        for (int k = 0; k < runs.size; ++k) {
            const double x = static_cast<double>(runs.magnitude[k]);
            a = alternating ? step_run(a, runs, k, true) : add_repeatedly_framed(a, x, runs.count[k]);
        }
        return a;
    }
    for (int k = 0; k < runs.size; ++k) a = step_run(a, runs, k, alternating);
    return a;
}
