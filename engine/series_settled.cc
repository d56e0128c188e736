#include "engine/series_settled.h"

#include <algorithm>
#include <cmath>

#include "engine/series_significands.h"

// THE ALTERNATING CHAINS ONCE s IS SETTLED
//
// s settled. When a term's magnitude x is below a quarter of ulp(s) (s
// normal), s + t rounds to s and two_sum's error is t itself (the Settling
// paragraph of series_chains.cc); the magnitudes never increase with the
// index, so this holds for every later term: s stays, and c takes each term
// t itself, c = c + t rounded. Only c's chain remains.
//
// c's frame. c = C v with the unit v = 2^(ec - 23), 2^ec <= |c| < 2^(ec+1),
// 2^23 <= |C| < 2^24; take c > 0 (for c < 0 the same holds of -c and the
// negated terms: rounding to nearest is symmetric). A term of the run of J
// in the binade of spacing q = 2^p has the magnitude Y(J) 2^-47 / q
// (series_binades.cc), so in units of v, rho = Y(J) / 2^m with
// m = 24 + p + ec, exactly. Let L be the integer nearest rho and g = rho - L.
// When g != +-1/2 and the landing C + sigma L lies in [2^23 + 1, 2^24 - 1],
// c + sigma x rounds to (C + sigma L) v: the One step paragraph of
// series_chains.cc, in c's frame. When g = +-1/2 the sum lies halfway
// between F = C + sigma L and F + d (d = +-1, the way of sigma g); with both
// in [2^23 + 1, 2^24 - 1] it rounds to the one with the even significand,
// which inside the frame is the even integer of the two (TIES there).
//
// Whole runs. From a run's first index, the runs J of one binade after the
// first (J > 2^23) count q +- 1 terms, an odd number, and start on indices of
// alternating parity (series_binades.cc): with signs sigma_J = sigma0 (-1)^(J
// - j0) for the first terms, each run's terms alternate from sigma_J. A run
// without a tie lands on C + sigma_J L, C, C + sigma_J L, ... and ends on
// C + sigma_J L. Over the runs j0..j1 without ties, C therefore moves by
// sigma0 sum (-1)^(J - j0) L(J). L(J) never increases with J (Y does not:
// 1 / J rounds monotonically, and so does rho to its nearest integer), so
// the partial sums of that alternating sum lie between 0 and sigma0 L(j0):
// every landing of those runs lies between C and C + sigma0 L(j0), and
// checking those two (strictly inside, as above) checks all of them. A run
// with a tie is taken one term at a time in integers, each landing on the
// even neighbour as above, both neighbours checked.
//
// Changes. A run without a tie changes c with every term when L != 0 and
// with none when L = 0; L(J) never increases, so over a stretch whose last
// run has L != 0, the last change is that run's last index. Terms of a tie
// run change c when they land off where they started.
//
// Integers. Y(J) <= 2^24 and m >= 2 give L <= 2^22 + 1 per run; a stretch of
// 64 runs alternates, so its sum lies between 0 and L of its first: int32
// throughout.
//
// Lanes. Y(J) of 8 significands at once, each lane the scalar operations of
// scaled_inverse (one correctly rounded binary32 division, exact products and
// conversions: series_binades.cc); L = (Y + 2^(m-1)) >> m is the nearest
// integer where Y mod 2^m != 2^(m-1), which is the tie test.
namespace {

constexpr std::int32_t frame_low = std::int32_t{1} << 23;
constexpr std::int32_t frame_high = (std::int32_t{1} << 24) - 1;
constexpr int block_runs = 64;

typedef binary32 lanes_f __attribute__((vector_size(32)));
typedef std::int32_t lanes_i __attribute__((vector_size(32)));
constexpr int lane_count = 8;

inline bool strictly_inside(std::int32_t v) { return v > frame_low && v <= frame_high; }

// c's chain from C (> 0) in units of 2^-m of Y, with the terms' signs
// mirrored when c < 0.
struct c_chain {
    std::int32_t value;  // C
    int m;
    bool mirrored;
    std::int32_t last_change;
    std::int64_t runs = 0;
};

// The sign (+1 or -1) of the first term of the run of J, seen from C.
inline std::int32_t first_sign(std::int32_t j, int p, bool mirrored) {
    const bool positive = ((run_end(j - 1, p) + 1) & 1) != 0;
    return positive != mirrored ? 1 : -1;
}

// One run of J (> 2^23) whole; false, cc untouched, when the frame cannot
// be shown to hold it.
bool take_one_run(c_chain& cc, std::int32_t j, int p) {
    const std::int32_t y = scaled_inverse(j);
    const std::int32_t half = std::int32_t{1} << (cc.m - 1);
    const std::int32_t l = (y + half) >> cc.m;
    const std::int32_t sigma = first_sign(j, p, cc.mirrored);
    const std::int32_t lo = run_end(j - 1, p) + 1, hi = run_end(j, p);
    if ((y & ((half << 1) - 1)) != half) {
        const std::int32_t end = cc.value + sigma * l;
        if (!strictly_inside(end)) return false;
        cc.value = end;
        if (l != 0) cc.last_change = hi;
        ++cc.runs;
        return true;
    }
    // A tie: rho = L - 1/2, so each sum lies between F = C + s L and F - s.
    std::int32_t c = cc.value, last = cc.last_change;
    for (std::int32_t i = lo, s = sigma; i <= hi; ++i, s = -s) {
        const std::int32_t f = c + s * l, other = f - s;
        if (!strictly_inside(f) || !strictly_inside(other)) return false;
        const std::int32_t landing = (f & 1) == 0 ? f : other;
        if (landing != c) last = i;
        c = landing;
    }
    cc.value = c;
    cc.last_change = last;
    ++cc.runs;
    return true;
}

// The 64 runs from j whole, when none has a tie, the frame holds them all and
// the last moves c; false, cc untouched, otherwise.
bool take_block(c_chain& cc, std::int32_t j, int p) {
    lanes_f jf;
    for (int l = 0; l < lane_count; ++l) jf[l] = static_cast<binary32>(j + l);
    const lanes_f step = {8, 8, 8, 8, 8, 8, 8, 8};
    const lanes_f scale = {0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f};
    const lanes_f one = {1, 1, 1, 1, 1, 1, 1, 1};
    const std::int32_t half = std::int32_t{1} << (cc.m - 1);
    const lanes_i halves = lanes_i{} + half, mask = lanes_i{} + ((half << 1) - 1);
    lanes_i sum = {}, ties = {}, l_first = {}, l_last = {};
    for (int r = 0; r < block_runs / lane_count; ++r) {
        const lanes_i y = __builtin_convertvector((one / jf) * scale, lanes_i);
        const lanes_i l = (y + halves) >> cc.m;
        ties |= (y & mask) == halves;
        sum += l;
        if (r == 0) l_first = l;
        l_last = l;
        jf += step;
    }
    std::int32_t any_tie = 0, alternating_sum = 0;
    for (int l = 0; l < lane_count; ++l) {
        any_tie |= ties[l];
        alternating_sum += (l & 1) == 0 ? sum[l] : -sum[l];  // lane l holds J - j of l's parity
    }
    if (any_tie != 0 || l_last[lane_count - 1] == 0) return false;
    const std::int32_t sigma = first_sign(j, p, cc.mirrored);
    if (!strictly_inside(cc.value + sigma * l_first[0])) return false;
    cc.value += sigma * alternating_sum;
    cc.last_change = run_end(j + block_runs - 1, p);
    cc.runs += block_runs;
    return true;
}

}  // namespace

std::int32_t advance_settled_alternating(chain_state& st, std::int32_t i, std::int32_t last) {
    if (st.settled || !std::isnormal(st.s) || !std::isnormal(st.c)) return i;
    const run_of first = run_of_index(i);
    const int p = first.p;
    // From the first index of a run after the binade's first.
    if (first.j == significand_low || i != run_end(first.j - 1, p) + 1) return i;
    // s settled: the magnitude of the first term (the largest) below a
    // quarter of ulp(s) = 2^(e - 23).
    const binary32 x = 1.0f / static_cast<binary32>(i);
    if (!(x < std::ldexp(1.0f, std::ilogb(st.s) - 25))) return i;
    const int ec = std::ilogb(st.c);
    const int m = 24 + p + ec;
    if (ec < -100 || m < 2 || m > 30) return i;
    // The last whole run by `last` in this binade.
    const run_of end = run_of_index(last);
    std::int32_t j_last = significand_end - 1;
    if (end.p == p) j_last = run_end(end.j, p) <= last ? end.j : end.j - 1;
    const binary32 v = std::ldexp(1.0f, ec - 23);
    const auto value = static_cast<std::int32_t>(st.c / v);  // exact: a binary32 integer below 2^24
    c_chain cc{value < 0 ? -value : value, m, value < 0, st.last_c_change};
    if (!strictly_inside(cc.value)) return i;  // at the frame's bottom a landing back on C is not shown
    std::int32_t j = first.j;
    while (j <= j_last) {
        if (j_last - j + 1 >= block_runs && take_block(cc, j, p)) {
            j += block_runs;
            continue;
        }
        // Run by run to the end of this block of 64 (or of the stretch).
        const std::int32_t stop = std::min(j_last + 1, j + block_runs);
        for (; j < stop; ++j)
            if (!take_one_run(cc, j, p)) break;
        if (j < stop) break;
    }
    if (j == first.j) return i;
    st.c = static_cast<binary32>(cc.mirrored ? -cc.value : cc.value) * v;
    st.last_c_change = cc.last_change;
    st.runs_in_frames += cc.runs;
    return run_end(j - 1, p) + 1;
}
