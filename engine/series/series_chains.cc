#include "engine/series/series_chains.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/binary_parts.h"
#include "base/require.h"
#include "engine/compensated_step.h"
#include "base/processor_features.h"
#include "engine/series/series_moves.h"

// THE CHAINS IN INTEGER FRAMES
//
// Frames. A normal binary32 a with 2^e <= |a| < 2^(e+1) is A * u with the
// unit u = 2^(e - 23) and an integer A, 2^23 <= |A| < 2^24. The binary32
// numbers of [2^e, 2^(e+1)] are exactly the multiples of u there, both ends
// included, so a real z of a's sign with 2^e <= |z| <= 2^(e+1) rounds to the
// multiple of u nearest z (a binary32 number outside that interval is farther
// from z than the interval's end on that side, itself a multiple of u); a z
// halfway between two of them rounds to the one with the even multiple.
// Everything below is symmetric under a change of sign (round to nearest,
// ties to even, is), so take a > 0; the code mirrors it for a < 0.
//
// One step. Let t be a term of magnitude x and sign sigma. x / u = xi is a
// binary32 product by a power of two, hence exact; let K be the integer
// nearest xi and f = xi - K, so the exact sum a + t is (A + sigma K + sigma f)
// u. Call A' = A + sigma K the landing. When xi is not halfway between two
// integers (|f| < 1/2) and 2^23 + 1 <= A' <= 2^24 - 1, a + t lies in
// (2^23 + 1/2, 2^24 - 1/2) units: inside the frame, nearest A' u alone, so
// two_sum gives x' = A' u. When A' = 2^23, the same holds if sigma f >= 0
// (a + t in [2^23, 2^23 + 1/2) units); with sigma f < 0 the sum would fall
// below 2^e, where the binary32 spacing halves, and is left to the step.
// two_sum's error, exactly a + t - x' (Knuth), is then sigma f u: for every
// term of magnitude x the same r = f u = x - K u, with the term's sign.
//
// A run. Over a run of m terms of one magnitude x (harmonic series: all +;
// alternating series: sigma, -sigma, sigma, ... from the sign of its first
// term), while every landing stays in the frame: the harmonic landings are
// A + sigma K, A + 2 sigma K, ..., A + m sigma K; the alternating ones
// A + sigma K, A, A + sigma K, ... So every landing lies between A and
// A + ex K, with ex = m (harmonic) or sigma (alternating), and the run ends
// at A + net K, with net = m (harmonic), sigma for an odd alternating run, 0
// for an even one. Checking the two ends of that segment checks every
// landing (A is already inside); the bottom case needs sigma_j f >= 0 only of
// the steps that land there, and is checked for all steps of the run: for an
// alternating run of two terms or more both signs occur, so f == 0.
//
// The correction. c takes the errors sigma_j r of the steps in turn: again a
// run of m addends of one magnitude |r| with the same pattern of signs. The
// same argument, in c's own frame with unit v and rho = r / v = L + g, gives
// c's landings and its end C + net L, and c's own errors are never needed.
//
// So a run is taken whole by adding net K to A and net L to C, when neither
// xi nor rho is halfway, both segments stay in their frames, and the bottom
// rule holds; a one-term run with rho halfway is taken whole too (TIES).
// Anything else (a tie in s's frame, or in c's for a run of several terms, a
// binade crossing up or down, a change of sign, a zero or a tiny
// accumulator, a step too large for a frame) goes to the binary32 steps of
// the rule, one term at a time, after which the frames are taken again from
// the new s and c. s = A u and c = C v convert back exactly (|A|, |C| < 2^24
// are binary32 integers; the unit is a power of two).
//
// TIES. When xi is halfway (f = +-1/2), which neighbour s goes to depends on
// the parity of the landing, and with it the sign of the error r that c
// takes: such a run goes to the steps. When rho is halfway (g = +-1/2) the
// error r itself is unaffected (it depends on s's frame alone) and only c's
// rounding is: a step from C lands exactly halfway between
// F = C + sigma L and F + d, d = +-1 the way of sigma g (tie_step), and
// rounds to the one of the two with the even significand. Inside the frame
// the significand is |C|, whose parity is C's, so the landing is F when F is
// even and F + d when it is odd (landing_after_tie). That needs both F and
// F + d inside the frame, where the spacing is v: the even one of them
// strictly above the bottom (> 2^23, so >= 2^23 + 2) and at most 2^24 - 1
// (so <= 2^24 - 2) puts both in [2^23 + 1, 2^24 - 1]. Only one-term runs are
// taken this way: in a run of several terms every step of c is halfway, and
// each rounds by the parity where the step before it landed, so the landings
// are no longer C + j sigma L and the end no longer C + net L; the moves
// flag such a run out of c's frame.
//
// A chunk whole. Without ties, every landing of a chunk of runs lies between
// the start minus the sum of the negative far ends (ex K below 0) and the
// start plus the sum of the positive ones: run j starts at the start plus
// the ends net of the runs before it, each between 0 and its far end, and
// lands between its own start and its far end. A tie moves its run's landing
// by d, so by at most 1 from F, and with it every later start; with T ties
// in the chunk, every landing, and both F and F + d of every tie, lies at
// most T beyond those sums on either side. When that span lies strictly
// above the frame's bottom and at most at its top, the frame holds every
// landing and no bottom rule is needed, and the chunk is taken whole: A by
// the sum of the ends, C run by run in integers where there are ties (for
// the parity of each), by the sum of the ends where there are none.
//
// The arithmetic of the moves (series_moves.h) is exact: the magnitudes lie
// in [2^-30, 1] and frames are taken only for 2^-100 <= |a| < 2^101, so
// xi = x * (1 / u) is a binary32 scaled by a power of two inside the range;
// f = xi - K is exact (|f| <= 1/2 <= |xi| or K = 0; Sterbenz); r = f * u is
// a multiple of ulp(x) >= 2^-53 (x is), and rho = r * (1 / v) a multiple of
// 2^-130, on the grid of binary32 subnormals at worst: both exact. A move
// whose xi or rho is beyond 2^22 is not rounded by the shortcut at all: it
// leaves its frame anyway, and goes to the steps.
//
// A term changes s exactly when its landing differs from where it started,
// that is when K != 0; then every term of the run does. Likewise for c and L.
//
// Settling. Once a term's magnitude x is below a quarter of ulp(s) and of
// ulp(c) (both normal and nonzero), no later term changes either: the
// binary32 neighbours of s are at least ulp(s) / 2 away on either side (half
// an ulp below a power of two), so s + t, within |t| <= x < ulp(s) / 4 of s,
// rounds to s; two_sum's error is then t itself, and c + t rounds to c the
// same way. The magnitudes 1 / binary32(i) never increase with i (binary32
// and the division round monotonically), so this holds for every later term.
namespace {

// e with 2^e <= |a| < 2^(e+1), for a normal a (whose significand has its top
// bit at 2^fraction_bits).
inline int exponent_of(binary32 a) { return decompose(a).exponent + binary_layout<binary32>::fraction_bits; }

// False for zero, subnormal and far-out values: those take the step path.
bool frame_of(binary32 a, frame& f) {
    if (!std::isnormal(a)) return false;
    const int e = exponent_of(a);
    if (e < -100 || e > 100) return false;
    f.unit = power_of_two<binary32>(e - 23);
    f.inverse = power_of_two<binary32>(23 - e);
    f.value = static_cast<std::int32_t>(a * f.inverse);
    return true;
}

bool settles(const chain_state& st, binary32 x) {
    if (!std::isnormal(st.s) || !std::isnormal(st.c)) return false;
    const int e = std::min(exponent_of(st.s), exponent_of(st.c));
    return e >= -100 && x < power_of_two<binary32>(e - 25);
}

// The binary32 steps of the rule, for every term of run k.
void step_run(chain_state& st, const term_runs& runs, int k, bool alternating) {
    const binary32 x = runs.magnitude[k];
    const std::int32_t first = runs.first[k], last = first + runs.count[k] - 1;
    binary32 s = st.s, c = st.c;
    std::int32_t last_s = st.last_s_change, last_c = st.last_c_change;
    for (std::int32_t i = first; i <= last; ++i)
        compensated_step(s, c, alternating && (i & 1) == 0 ? -x : x, i, last_s, last_c);
    st.s = s;
    st.c = c;
    st.last_s_change = last_s;
    st.last_c_change = last_c;
    st.terms_stepped += last - first + 1;
}

void compute_moves(const term_runs& runs, int from, int n, const frame& fs, const frame& fc, bool alternating,
                   bool wide, chunk_moves& mv) {
#if defined(__x86_64__)  // the 8-lane moves exist on x86-64 only
    if (wide && processor_has_avx2()) {
        compute_moves_wide(runs, from, n, fs, fc, alternating, mv);
    } else {
        compute_moves_lanes<4>(runs, from, n, fs, fc, alternating, mv);
    }
#else
    (void)wide;
    compute_moves_lanes<4>(runs, from, n, fs, fc, alternating, mv);
#endif
}

// Some term of run k lands below the frame when the run reaches its bottom:
// with both signs in the run, f != 0; otherwise sign * f < 0, in the frame
// seen from a positive accumulator (`mirrored` when it is negative).
bool falls_below_bottom(const term_runs& runs, int k, binary32 fraction, bool alternating, bool mirrored) {
    if (alternating && runs.count[k] >= 2) return fraction != 0.0f;
    const bool negative_term = alternating && (runs.first[k] & 1) == 0;
    return (negative_term != mirrored) ? fraction > 0.0f : fraction < 0.0f;
}

// A run's landings in one frame run from `at` to `at + move`; true when the
// frame holds them all, with the bottom rule: a landing on 2^23 only from a
// sum at or above it.
inline bool frame_holds(std::int32_t at, std::int32_t move, const term_runs& runs, int k, binary32 fraction,
                        bool alternating) {
    std::int32_t end = at + move;
    const bool mirrored = at < 0;
    if (mirrored) {
        at = -at;
        end = -end;
    }
    const std::int32_t lo = std::min(at, end), hi = std::max(at, end);
    if (hi > binary32_frame::high || lo < binary32_frame::low) return false;
    return lo > binary32_frame::low || !falls_below_bottom(runs, k, fraction, alternating, mirrored);
}

// The whole chunk at once: every landing of every run lies between the start
// minus the sum of the negative far ends and the start plus the sum of the
// positive ones (a run's end, net K, lies between 0 and its far end ex K, so
// each run starts within the sums of the ends before it). When the frame
// holds that span, bottom excluded, it holds every landing.
inline bool frame_holds_span(std::int32_t at, std::int32_t up, std::int32_t down) {
    const std::int32_t lo = at > 0 ? at - down : -at - up, hi = at > 0 ? at + up : -at + down;
    return hi <= binary32_frame::high && lo > binary32_frame::low;
}

// Both `at` and `end` of one sign, strictly inside the frame: above its
// bottom, so that no bottom rule is needed.
inline bool strictly_inside(std::int32_t at, std::int32_t end) {
    constexpr auto lo = static_cast<std::uint32_t>(binary32_frame::low + 1);
    constexpr auto span = static_cast<std::uint32_t>(binary32_frame::high) - lo;
    if (at < 0) {
        at = -at;
        end = -end;
    }
    return static_cast<std::uint32_t>(at) - lo <= span && static_cast<std::uint32_t>(end) - lo <= span;
}

// Where a one-term run with a tie in c's frame lands: its far end, or the
// even one of that and its neighbour the way of tie_step (see TIES). With
// tie_step 0, for any other run, the far end itself.
inline std::int32_t landing_after_tie(std::int32_t far, std::int32_t tie_step) {
    return far + (tie_step & -(far & 1));
}

// The whole chunk of runs from..from+n-1 at once, when the span bounds show
// the frames fs and fc hold every landing; false (st untouched) otherwise.
bool take_chunk_whole(chain_state& st, const term_runs& runs, int from, int n, const frame& fs, const frame& fc,
                      const chunk_moves& mv) {
    std::int32_t b = fc.value;
    // Each tie moves the landings after it by at most 1 from where the sums
    // of the moves put them (TIES).
    if ((mv.any_flags & (out_of_s_frame | out_of_c_frame)) != 0 || !frame_holds_span(fs.value, mv.up_k, mv.down_k) ||
        !frame_holds_span(b, mv.up_l + mv.ties, mv.down_l + mv.ties))
        return false;
    st.s = static_cast<binary32>(fs.value + mv.sum_k) * fs.unit;
    st.last_s_change = std::max(st.last_s_change, mv.last_k);
    if (mv.ties == 0) {
        b += mv.sum_l;
        st.last_c_change = std::max(st.last_c_change, mv.last_l);
    } else {
        // Where a tie rounds depends on C's parity there: c alone goes run
        // by run, in integers.
        int last_moved = -1;
        for (int j = 0; j < n; ++j) {
            const std::int32_t far = b + mv.ex_l[j];
            const std::int32_t landing = landing_after_tie(far, mv.tie_step[j]);
            last_moved = landing != b ? j : last_moved;
            b += mv.net_l[j] + (landing - far);  // a tie's step on top of the run's move
        }
        if (last_moved >= 0) st.last_c_change = runs.first[from + last_moved] + runs.count[from + last_moved] - 1;
    }
    st.c = static_cast<binary32>(b) * fc.unit;
    st.runs_in_frames += n;
    return true;
}

// Run k (index j in the chunk's moves) whole in the frames, from A = a and
// C = b: true, with a and b at its end, when the frames hold every landing.
// (A run flagged out of a frame may have a move as large as longest_run
// times largest_frame_move: its far ends are never formed.)
bool take_run_whole(std::int32_t& a, std::int32_t& b, const term_runs& runs, int k, int j, const frame& fs,
                    const frame& fc, const chunk_moves& mv, bool alternating, std::int32_t& far_a,
                    std::int32_t& far_b) {
    if ((mv.flags[j] & ~c_tie) != 0) return false;
    far_a = a + mv.ex_k[j];
    far_b = b + mv.ex_l[j];
    if (mv.flags[j] == c_tie) {
        // One term, so one landing each: the far ends, c's by parity.
        far_b = landing_after_tie(far_b, mv.tie_step[j]);
        if (!strictly_inside(a, far_a) || !strictly_inside(b, far_b)) return false;
        a = far_a;
        b = far_b;
        return true;
    }
    if (!strictly_inside(a, far_a) || !strictly_inside(b, far_b)) {
        // At the bottom of a frame, perhaps: the rule needs f and g.
        const run_fractions fr = fractions_of(runs.magnitude[k], fs, fc);
        if (!frame_holds(a, mv.ex_k[j], runs, k, fr.f, alternating) ||
            !frame_holds(b, mv.ex_l[j], runs, k, fr.g, alternating))
            return false;
    }
    a += mv.net_k[j];
    b += mv.net_l[j];
    return true;
}

// The runs from..from+n-1 one after another: whole where the frames hold
// them, by the binary32 steps otherwise. Returns the index of the next run to
// take: from + n, or earlier when a run's steps moved s or c into another
// binade (the frames, and so the moves, must be taken anew).
int take_run_by_run(chain_state& st, const term_runs& runs, int from, int n, const frame& fs, const frame& fc,
                    const chunk_moves& mv, bool alternating) {
    std::int32_t a = fs.value, b = fc.value;
    for (int j = 0; j < n; ++j) {
        const int k = from + j;
        const std::int32_t start_a = a, start_b = b;
        std::int32_t far_a, far_b;
        if (take_run_whole(a, b, runs, k, j, fs, fc, mv, alternating, far_a, far_b)) {
            // Every term of the run moves s (c) when its first does.
            const std::int32_t last = runs.first[k] + runs.count[k] - 1;
            if (far_a != start_a) st.last_s_change = last;
            if (far_b != start_b) st.last_c_change = last;
            ++st.runs_in_frames;
            continue;
        }
        // A run the frames do not hold: its binary32 steps. When s and c
        // end in the binades they started in, the frames and the moves
        // computed for the later runs still stand.
        st.s = static_cast<binary32>(a) * fs.unit;
        st.c = static_cast<binary32>(b) * fc.unit;
        step_run(st, runs, k, alternating);
        frame ns, nc;
        if (!frame_of(st.s, ns) || !frame_of(st.c, nc) || ns.unit != fs.unit || nc.unit != fc.unit) return k + 1;
        a = ns.value;
        b = nc.value;
    }
    st.s = static_cast<binary32>(a) * fs.unit;
    st.c = static_cast<binary32>(b) * fc.unit;
    return from + n;
}

// Takes runs from..from+n-1 (n <= chunk_runs) in the frames fs and fc: the
// chunk whole where it can, else run by run. Returns the index of the next
// run to take.
int take_runs(chain_state& st, const term_runs& runs, int from, int n, const frame& fs, const frame& fc,
              bool alternating, bool wide) {
    chunk_moves mv;
    compute_moves(runs, from, n, fs, fc, alternating, wide, mv);
    if (take_chunk_whole(st, runs, from, n, fs, fc, mv)) return from + n;
    return take_run_by_run(st, runs, from, n, fs, fc, mv, alternating);
}

}  // namespace

bool runs_in_chains_domain(const term_runs& runs) {
    binary32 before = 1.0f;
    for (int k = 0; k < runs.size; ++k) {
        const binary32 m = runs.magnitude[k];
        if (!(m >= 0x1p-30f && m <= before) || runs.count[k] < 1 || runs.count[k] > longest_run) return false;
        before = m;
    }
    return true;
}

void advance_chains(chain_state& st, const term_runs& runs, bool alternating, evaluation how,
                    bool allow_wide_lanes) {
    if (how == evaluation::term_by_term) {
        for (int k = 0; k < runs.size; ++k) step_run(st, runs, k, alternating);
        return;
    }
    SUMERR_REQUIRE(runs_in_chains_domain(runs) && rounds_to_nearest());
    int k = 0;
    while (k < runs.size && !st.settled) {
        if (settles(st, runs.magnitude[k])) {
            st.settled = true;
            return;
        }
        frame fs, fc;
        if (frame_of(st.s, fs) && frame_of(st.c, fc)) {
            k = take_runs(st, runs, k, std::min(chunk_runs, runs.size - k), fs, fc, alternating, allow_wide_lanes);
        } else {
            step_run(st, runs, k, alternating);
            ++k;
        }
    }
}
