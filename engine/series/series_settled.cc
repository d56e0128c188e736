#include "engine/series/series_settled.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "base/require.h"
#include "engine/series/series_significands.h"

// THE ALTERNATING CHAINS ONCE s STAYS
//
// s stays. Let s = A u in its frame (series_chains.cc: u = ulp(s),
// 2^23 <= |A| < 2^24), with |A| > 2^23, and let a term's magnitude x be
// below u / 2. The exact s + t lies within (|A| - 1/2, |A| + 1/2) units of u
// from 0, inside [2^23, 2^24] units, where the binary32 numbers are the
// multiples of u: it rounds to s, and two_sum's error is t itself. The
// magnitudes never increase with the index, so this holds for every later
// term while s stays: c takes each term t itself, c = c + t rounded, and
// only c's chain remains. (For the alternating series this holds from the
// binade of 2^25 on, where s last changes.)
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
// alternating parity (series_binades.cc): each run's terms alternate in sign
// from the first's, sigma_J, and sigma_(J+1) = -sigma_J. A run without a tie
// lands on C + sigma_J L, C, C + sigma_J L, ... and ends on C + sigma_J L.
//
// Pieces. L(J) never increases with J (Y does not: 1 / J rounds
// monotonically, and so does Y / 2^m to its nearest integer). Over a piece of
// consecutive runs with one L and no tie, run J + 1 takes back what run J
// moved: every landing is C or C + sigma_j L (j the piece's first run), and
// after n runs C has moved by sigma_j L when n is odd, not at all when n is
// even. So a piece costs two checks and one move, whatever its length. With
// L = (Y + 2^(m-1)) >> m (the nearest integer, halves up), the runs of value
// L are those with T <= Y(J) < T + 2^m, T = L 2^m - 2^(m-1), and its ties
// are those with Y(J) = T exactly: the smallest Y of the value, so they
// close its stretch of J. That stretch ends at the last J with Y(J) >= T,
// near 2^47 / T: Y(J) lies within 1 of 2^47 / J (1 / J rounds with a
// relative error below 2^-24, and 2^47 / J <= 2^24); where that end falls
// inside the binade, T is near some Y, so T >= 2^23 - 1 and the estimates
// 2^47 / T and 2^47 / (T + 1) differ by at most 2^47 / T^2 <= 3: the
// estimate is a few J from the end, which Y itself (monotonic) then settles
// exactly; where it falls beyond, the estimate is clamped to the last run,
// whose Y is then at least T. The
// ties are taken one run at a time, in integers, as above.
//
// Changes. A run without a tie changes c with every term when L != 0 and
// with none when L = 0: the last change of a piece with L != 0 is its last
// run's last index. A term of a tie run changes c when it lands off where it
// started.
//
// Integers. Y(J) <= 2^24 and 2 <= m <= 30: L <= 2^22 + 1, T < 2^54 in int64,
// and the landings are checked to lie inside the frame, below 2^24.
namespace {

inline bool strictly_inside(std::int32_t v) { return v > binary32_frame::low && v <= binary32_frame::high; }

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

// The runs from j on, to j_last at most, that share L(j): the piece without
// ties whole, then its ties one run at a time. Returns the run after the last
// taken: j itself when the frame cannot be shown to hold the piece.
std::int32_t take_piece(c_chain& cc, std::int32_t j, std::int32_t j_last, int p) {
    const std::int32_t half = std::int32_t{1} << (cc.m - 1);
    const std::int32_t l = (scaled_inverse(j) + half) >> cc.m;
    // L = 0: no later run moves c, and none is a tie.
    std::int32_t end = j_last, first_tie = j_last + 1;
    if (l != 0) {
        const std::int64_t t = (std::int64_t{l} << cc.m) - half;
        end = static_cast<std::int32_t>(std::clamp<std::int64_t>((std::int64_t{1} << 47) / t, j, j_last));
        while (end < j_last && scaled_inverse(end + 1) >= t) ++end;
        while (scaled_inverse(end) < t) --end;  // Y(j) >= t: stops at j at the latest
        first_tie = end + 1;
        while (first_tie > j && scaled_inverse(first_tie - 1) == t) --first_tie;
    }
    if (first_tie > j) {
        const std::int32_t sigma = first_sign(j, p, cc.mirrored);
        const std::int32_t far = cc.value + sigma * l;
        if (!strictly_inside(far)) return j;
        if (((first_tie - j) & 1) != 0) cc.value = far;
        if (l != 0) cc.last_change = run_end(first_tie - 1, p);
        cc.runs += first_tie - j;
    }
    for (std::int32_t k = first_tie; k <= end; ++k)
        if (!take_one_run(cc, k, p)) return k;
    return end + 1;
}

}  // namespace

std::int32_t advance_settled_alternating(chain_state& st, std::int32_t i, std::int32_t last) {
    if (st.settled || !std::isnormal(st.s) || !std::isnormal(st.c)) return i;
    SUMERR_REQUIRE(last <= max_series_index);
    // Runs of equal terms begin at 2^24: below it there is nothing to take.
    if (i < runs_begin || last < i) return i;
    const run_of first = run_of_index(i);
    const int p = first.p;
    // From the first index of a run after the binade's first.
    if (first.j == significand_low || i != run_end(first.j - 1, p) + 1) return i;
    // s stays: the magnitude of the first term (the largest) below half of
    // u = ulp(s) = 2^(e - 23), s above its frame's bottom.
    const binary32 x = 1.0f / static_cast<binary32>(i);
    const binary32 u = std::ldexp(1.0f, std::ilogb(st.s) - 23);
    if (!(x < u / 2) || std::fabs(st.s / u) <= static_cast<binary32>(binary32_frame::low)) return i;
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
        const std::int32_t next = take_piece(cc, j, j_last, p);
        if (next == j) break;
        j = next;
    }
    if (j == first.j) return i;
    st.c = static_cast<binary32>(cc.mirrored ? -cc.value : cc.value) * v;
    st.last_c_change = cc.last_change;
    st.runs_in_frames += cc.runs;
    return run_end(j - 1, p) + 1;
}
