// What runs of series terms do to the running sum and the correction in
// their integer frames (the proof is in series_chains.cc), computed for a
// chunk of runs at once, written once for any number of binary32 lanes.
// series_chains.cc instantiates it with 4 lanes (SSE2, every x86-64);
// series_chains_wide.cc, compiled for AVX2, with 8. Everything here but the
// two plain structs has internal linkage, so the two instantiations never
// share a function compiled for the other's instruction set.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "engine/series/series_chain_limits.h"
#include "engine/series/series_lanes.h"
#include "engine/series/series_runs.h"

// An accumulator a = value * unit exactly, 2^23 <= |value| < 2^24.
struct frame {
    binary32 unit;       // u = 2^(e - 23) for 2^e <= |a| < 2^(e+1)
    binary32 inverse;    // 1 / u
    std::int32_t value;  // A
};

inline constexpr int chunk_runs = 64;

// Why a run cannot be taken whole in the frames as it stands (chunk_moves).
inline constexpr std::int32_t out_of_s_frame = 1;  // xi halfway or beyond 2^22, or a harmonic run too far
inline constexpr std::int32_t c_tie = 2;           // rho halfway (one term: see tie_step)
inline constexpr std::int32_t out_of_c_frame = 4;  // rho beyond 2^22, or halfway for a run of several

// The moves of up to chunk_runs runs.
struct chunk_moves {
    // Per run: how far its landings reach from where it starts (ex K, ex L),
    // where it ends (net K, net L), and its flags above (0 for a run the
    // frames can take). Trivial, so that no code of it is shared between the
    // two instruction sets.
    alignas(32) std::int32_t ex_k[chunk_runs], ex_l[chunk_runs], net_k[chunk_runs], net_l[chunk_runs];
    alignas(32) std::int32_t flags[chunk_runs];
    // For a run of one term halfway in c's frame: +1 or -1, the way from
    // C + sigma L to the other neighbour of its sum; 0 for any other run.
    alignas(32) std::int32_t tie_step[chunk_runs];
    // Over the runs of the chunk without out_of_s_frame or out_of_c_frame:
    // the sums of the positive and of the negative far ends, the sums of the
    // ends, the last index of a run that moves s (c), and the number of runs
    // with c_tie; and all flags or-ed together.
    std::int32_t up_k, down_k, up_l, down_l, sum_k, sum_l, last_k, last_l, ties, any_flags;
};

// The moves with 8 lanes (series_chains_wide.cc, AVX2, built on x86-64
// only): only where the processor has AVX2.
void compute_moves_wide(const term_runs& runs, int from, int n, const frame& fs, const frame& fc, bool alternating,
                        chunk_moves& mv);

namespace {

template <class V, class T>
inline V load_lanes(const T* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class V, class T>
inline void store_lanes(T* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// The integer nearest v, ties to even, for |v| <= 2^22: v + 1.5 * 2^23 lies
// in [2^23, 2^24], where the binary32 spacing is 1, so the addition rounds v
// to an integer (ties to the even one: 1.5 * 2^23 is even), and the
// subtraction is exact.
template <class F>
inline F nearest_integer(F v) {
    const F shift = F{} + 0x1.8p23f;
    return (v + shift) - shift;
}

// f and g of one run, as compute_moves_in forms them lane by lane.
struct run_fractions {
    binary32 f, g;
};

inline run_fractions fractions_of(binary32 x, const frame& fs, const frame& fc) {
    const binary32 xi = x * fs.inverse;
    const binary32 f = xi - nearest_integer(xi);
    const binary32 rho = (f * fs.unit) * fc.inverse;
    return {f, rho - nearest_integer(rho)};
}

// The runs from..from+n-1 (n <= chunk_runs), W at a time, each lane the
// same binary32 operations as one run would take alone. Kinds of runs:
// alternating (ex = sigma, net = sigma for an odd count, else 0: signs and
// selections only); harmonic single terms (ex = net = 1, the terms below
// 2^24); harmonic runs (ex = net = count). Every move is bounded so that no
// int32 overflows: |xi|, |rho| <= 2^22 = largest_frame_move, so |K|, |L| <=
// 2^22 (beyond: a flag, K or L 0), and count K, count L lie within int32 for
// a count up to longest_run (series_chain_limits.h); harmonic runs also need
// |count K|, |count L| <= 2^23 (a run moving farther leaves its frame
// anyway: a flag, and its ends are never formed); 64 runs to a chunk.
// Lanes past the chunk's end count nowhere. The arrays of `runs` are padded, so a group may read past n (and
// past runs.size).
template <int W, bool alternating, bool single_terms>
void compute_moves_in(const term_runs& runs, int from, int n, const frame& fs, const frame& fc, chunk_moves& mv) {
    using F = typename lanes<W>::f;
    using I = typename lanes<W>::i;
    const F inv_s = F{} + fs.inverse, unit_s = F{} + fs.unit, inv_c = F{} + fc.inverse;
    const F limit = F{} + static_cast<binary32>(largest_frame_move), half = F{} + 0.5f, zero = F{};
    // (A harmonic run's reach beyond the frame's width leaves the frame.)
    const I far = I{} + (binary32_frame::high - binary32_frame::low + 1), one = I{} + 1;
    I up_k{}, down_k{}, up_l{}, down_l{}, sum_k{}, sum_l{}, last_k{}, last_l{}, ties{}, any{};
    for (int j = 0; j < n; j += W) {
        const F x = load_lanes<F>(runs.magnitude + from + j);
        const I first = load_lanes<I>(runs.first + from + j);
        const I count = load_lanes<I>(runs.count + from + j);
        const I valid = lanes<W>::index < (n - j);  // all bits set in the lanes of the chunk

        const F xi = x * inv_s;  // exact
        const I xi_fits = xi <= limit;
        const F kf = nearest_integer(xi_fits != 0 ? xi : zero);
        const F f = xi - kf;                        // exact (|f| <= 1/2, Sterbenz)
        const F rho = (f * unit_s) * inv_c;        // r / v, exact
        const I rho_fits = (rho <= limit) & (rho >= -limit);
        const F lf = nearest_integer(rho_fits != 0 ? rho : zero);
        const F g = rho - lf;
        const I kk = __builtin_convertvector(kf, I), ll = __builtin_convertvector(lf, I);
        I out_s = (f == half) | (f == -half) | ~xi_fits;
        I ex_k, ex_l, net_k, net_l;
        if constexpr (alternating) {
            const I negative = (first & one) - one;  // all bits set when the first term is negative
            ex_k = (kk ^ negative) - negative;
            ex_l = (ll ^ negative) - negative;
            const I odd = (count & one) != 0;
            net_k = ex_k & odd;
            net_l = ex_l & odd;
        } else if constexpr (single_terms) {
            ex_k = net_k = kk;
            ex_l = net_l = ll;
        } else {
            ex_k = net_k = count * kk;
            ex_l = net_l = count * ll;
            out_s |= (ex_k > far) | (ex_k < -far) | (ex_l > far) | (ex_l < -far);
        }
        const I tie = (g == half) | (g == -half);
        const I single = count == one;
        const I flags = ((out_s & out_of_s_frame) | (tie & c_tie) | ((~rho_fits | (tie & ~single)) & out_of_c_frame)) &
                        valid;
        // The sum of a one-term run is C + sigma (L + g): its other
        // neighbour is the way of sigma g.
        I toward_up = g > zero;
        if constexpr (alternating) toward_up ^= (first & one) - one;
        const I tie_step = tie & single & valid & ((toward_up & 2) - one);
        store_lanes(mv.ex_k + j, ex_k);
        store_lanes(mv.ex_l + j, ex_l);
        store_lanes(mv.net_k + j, net_k);
        store_lanes(mv.net_l + j, net_l);
        store_lanes(mv.flags + j, flags);
        store_lanes(mv.tie_step + j, tie_step);
        // The sums count the runs without out_of_s_frame or out_of_c_frame;
        // lanes past the chunk and the other runs add 0, so none of them
        // overflows.
        const I ok = valid & ((flags & (out_of_s_frame | out_of_c_frame)) == 0);
        const I ek = ex_k & ok, el = ex_l & ok, nk = net_k & ok, nl = net_l & ok;
        ties -= tie & ok;
        up_k += ek & (ek > 0);
        down_k -= ek & (ek < 0);
        up_l += el & (el > 0);
        down_l -= el & (el < 0);
        sum_k += nk;
        sum_l += nl;
        // Later groups hold later runs: the last lane value set is the latest.
        const I last = first + count - one;
        last_k = ek != 0 ? last : last_k;
        last_l = el != 0 ? last : last_l;
        any |= flags;
    }
    mv.up_k = mv.down_k = mv.up_l = mv.down_l = mv.sum_k = mv.sum_l = mv.last_k = mv.last_l = mv.ties = mv.any_flags = 0;
    for (int k = 0; k < W; ++k) {
        mv.up_k += up_k[k];
        mv.down_k += down_k[k];
        mv.up_l += up_l[k];
        mv.down_l += down_l[k];
        mv.sum_k += sum_k[k];
        mv.sum_l += sum_l[k];
        mv.last_k = mv.last_k > last_k[k] ? mv.last_k : last_k[k];
        mv.last_l = mv.last_l > last_l[k] ? mv.last_l : last_l[k];
        mv.ties += ties[k];
        mv.any_flags |= any[k];
    }
}

template <int W>
void compute_moves_lanes(const term_runs& runs, int from, int n, const frame& fs, const frame& fc, bool alternating,
                         chunk_moves& mv) {
    if (alternating) {
        compute_moves_in<W, true, false>(runs, from, n, fs, fc, mv);
    } else if (std::all_of(runs.count + from, runs.count + from + n, [](std::int32_t c) { return c == 1; })) {
        // Every run one term, as below 2^24.
        compute_moves_in<W, false, true>(runs, from, n, fs, fc, mv);
    } else {
        compute_moves_in<W, false, false>(runs, from, n, fs, fc, mv);
    }
}

}  // namespace
