// The series decade's hot loop, written once for any number of binary32
// lanes. series.cc instantiates it with 4 lanes (SSE2, every x86-64);
// series_wide.cc, compiled for AVX2, with 8. Everything here has internal
// linkage, so the two instantiations never share a function compiled for the
// other's instruction set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/arithmetic.h"
#include "engine/series/series_fixed_point.h"
#include "engine/series/series_lanes.h"
#include "engine/two_sum.h"

// The sums of a decade so far. In series mode the ordinary sum and the
// compensated sum's running sum s are one and the same binary32 chain: both
// start at +0 and add each term in turn. The compensated sum's own start,
// s = term 1, is that chain's first step: +0 + term 1 is term 1 exactly and
// the error of that step is exactly +0. c starts at +0 and can never become
// -0 (an exact zero sum of binary32 values is -0 only when both are -0), so
// adding +0 to c changes nothing, which the pipeline relies on. (Trivial, so
// that no code of it is shared between the two instruction sets.)
struct decade_state {
    binary32 s;
    binary32 c;
    std::int64_t fixed;  // the exact sum so far (series_fixed_point.h)
    // The last index whose term changed s, and whose error changed c (0: none).
    std::int32_t last_s;
    std::int32_t last_c;
};

// The full blocks with 8 lanes (series_wide.cc, AVX2, built on x86-64
// only): only where the processor has AVX2.
// With `track`, also the indices of the last changes.
void run_full_blocks_wide(bool alternating, bool track, std::int32_t first_index, std::int32_t full_blocks,
                          binary32* terms, decade_state& st);

namespace {

// THE EXACT SUM, BLOCK BY BLOCK
//
// |term i| = 1/binary32(i) lies in [2^-30, 1] (series_fixed_point.h); with
// its 24-bit significand, term i is an integer multiple of
// ulp(term i) >= 2^-23 * |term i| / 2 > 2^-24 / i.
//
// Blocks. The terms are taken in blocks a..b of at most 2048 = 2^11 terms. Any
// sum of terms of one block, in any order and grouping, is a multiple of
// 2^-24 / b (the smallest ulp) and at most 2^11 / a in magnitude, so it needs
// at most 11 + 24 + log2(b / a) <= 11 + 24 + 11 = 46 < 53 significant bits
// (b / a <= 2048 at worst, for the first block). Every binary64 addition inside
// a block is therefore exact, whatever the order, and the block sum is exact.
//
// Decades. The block sums, exact in binary64, convert to the fixed point
// exactly and add there without overflow; the rule's binary128 sum is that
// same exact sum (series_fixed_point.h).
// Well inside the 2048 of the proof: the pipeline touches the terms of three
// blocks, two blocks of running sums and two of errors at once, and at 256
// terms all of that stays in the first-level cache.
constexpr std::int32_t block_terms = 256;

template <int W>
struct term_generator {
    using f = typename lanes<W>::f;
    using i = typename lanes<W>::i;
    using d = typename lanes<W>::d;

    // Terms first, first+1, ... W at a time. Each lane is the same correctly
    // rounded binary32 division as the scalar rule; the int -> binary32
    // conversion rounds to nearest like the scalar one; multiplying by
    // binary32(+1) or binary32(-1) is exact. Odd indices are positive, and
    // `first` keeps its parity from group to group (W is even).
    template <bool alternating>
    static term_generator start(std::int32_t first) {
        term_generator g;
        for (int k = 0; k < W; ++k) {
            g.idx[k] = first + k;
            g.ones[k] = 1.0f;
            g.signs[k] = alternating && ((first + k) & 1) == 0 ? -1.0f : 1.0f;
            g.step[k] = W;
        }
        for (int k = 0; k < W / 2; ++k) g.sum_low[k] = g.sum_high[k] = 0.0;
        return g;
    }

    template <bool alternating>
    f next() {
        f terms = ones / __builtin_convertvector(idx, f);
        if constexpr (alternating) terms = terms * signs;
        idx += step;
        // Widening is exact.
        sum_low += lanes<W>::low(terms);
        sum_high += lanes<W>::high(terms);
        return terms;
    }

    // The exact sum of the terms generated so far (lanes added in any order).
    double exact_sum() const {
        double total = 0.0;
        for (int k = 0; k < W / 2; ++k) total += sum_low[k] + sum_high[k];
        return total;
    }

    i idx, step;
    f ones, signs;
    d sum_low, sum_high;
};

// errors[k..k+W-1]: the errors of the steps that added term[k..] to
// running[k..], giving running[k+1..]; term[0] has the index `first`.
// With `track`, last_change, lane by lane: the last index whose step changed s
// (compared as values: on the series that is the change of compensated_step.h).
template <int W, bool track>
inline void error_group(std::int32_t k, const binary32* term, const binary32* running, binary32* errors,
                        std::int32_t first, typename lanes<W>::i& last_change) {
    typename lanes<W>::f a, x, b;
    __builtin_memcpy(&a, running + k, sizeof a);
    __builtin_memcpy(&x, running + k + 1, sizeof x);
    __builtin_memcpy(&b, term + k, sizeof b);
    const typename lanes<W>::f y = two_sum_error(a, b, x);
    __builtin_memcpy(errors + k, &y, sizeof y);
    if constexpr (track) last_change = x != a ? lanes<W>::index + (first + k) : last_change;
}

// THE COMPENSATED SUM, PIPELINED
//
// Of the compensated step (x, y) = two_sum(s, term); c = c + y; s = x only the
// running sum s and the correction c are chains from one term to the next;
// the error y of a step depends only on s, the term and x. The chains are
// bound by the latency of one binary32 addition per term; everything else is
// independent work. So full blocks go through a software pipeline: while the
// chains of block b run (recording every running sum), the same loop computes
// the errors of block b - 1, W lanes at a time, from its recorded sums (the
// same binary32 operations on the same operands, hence the same bits), adds
// the errors of block b - 2 to c in order, and generates the terms of block
// b + 1. The out-of-order core overlaps the independent work with the chains.
//
// Runs the full_blocks * block_terms terms (full_blocks >= 1) from index
// first_index on, from st (c not -0, as it never is). Block b's terms are
// stored in the term array when there is one (terms != nullptr, holding them
// from first_index on), otherwise in a ring of three blocks: the loop touches
// blocks b - 1, b and b + 1 only. With `track`, the indices of the last
// changes of s come from the recorded running sums, lane by lane; those of c
// from its chain.
template <bool alternating, int W, bool track>
void run_full_blocks(std::int32_t first_index, std::int32_t full_blocks, binary32* terms, decade_state& st) {
    // The buffers start at different offsets within a 4 KiB page, and away
    // from the term array's (page-aligned) blocks: a load whose address
    // matches a recent store's in the low 12 bits waits for it (4K
    // aliasing), which would serialise the chains' loads behind their stores.
    constexpr std::int32_t stagger = 160;  // floats: 640 bytes
    alignas(4096) static thread_local binary32 area[11 * block_terms + 8 * stagger];
    binary32* const running[2] = {area + stagger, area + 2 * block_terms + 2 * stagger};
    binary32* const errors[2] = {area + 4 * block_terms + 3 * stagger, area + 5 * block_terms + 4 * stagger};
    binary32* const spare_terms = area + 6 * block_terms + 5 * stagger;
    binary32* const spare_running = area + 7 * block_terms + 6 * stagger;
    binary32* const ring = area + 8 * block_terms + 7 * stagger;
    const auto block_at = [&](std::int32_t b) {
        return terms != nullptr ? terms + b * block_terms : ring + (b % 3) * block_terms;
    };

    // Block 0 is generated up front; there are no errors before it.
    term_generator<W> first_block = term_generator<W>::template start<alternating>(first_index);
    for (std::int32_t k = 0; k < block_terms; k += W) {
        const auto g = first_block.template next<alternating>();
        __builtin_memcpy(block_at(0) + k, &g, sizeof g);
    }
    st.fixed += series_fixed_from(first_block.exact_sum());
    std::fill(errors[0], errors[0] + block_terms, 0.0f);
    std::fill(spare_running, spare_running + block_terms + W, 0.0f);

    typename lanes<W>::i last_s = lanes<W>::index & 0;
    std::int32_t last_c = st.last_c;
    for (std::int32_t b = 0; b < full_blocks; ++b) {
        const std::int32_t first = first_index + b * block_terms;
        const binary32* term = block_at(b);
        binary32* run = running[b & 1];
        // Block b - 1 (or zeros before block 0, whose errors are +0 and unused).
        const binary32* prev_run = b >= 1 ? running[(b - 1) & 1] : spare_running;
        const binary32* prev_term = b >= 1 ? block_at(b - 1) : spare_running;
        binary32* prev_errors = errors[(b - 1) & 1];
        // Errors of block b - 2 (+0 before block 2: zeros at block 0, the
        // errors of the zero spare block at block 1).
        const binary32* old_errors = errors[b & 1];
        binary32* next = b + 1 < full_blocks ? block_at(b + 1) : spare_terms;
        term_generator<W> gen = term_generator<W>::template start<alternating>(first + block_terms);

        binary32 s = st.s, c = st.c;
        run[0] = s;
        for (std::int32_t k = 0; k < block_terms; k += W) {
            for (std::int32_t u = 0; u < W; ++u) {
                s = s + term[k + u];
                run[k + u + 1] = s;
                const binary32 c_next = c + old_errors[k + u];
                // Before block 2 the errors are zeros: c does not change.
                if constexpr (track) last_c = c_next != c ? first - 2 * block_terms + k + u : last_c;
                c = c_next;
            }
            error_group<W, track>(k, prev_term, prev_run, prev_errors, first - block_terms, last_s);
            const auto g = gen.template next<alternating>();
            __builtin_memcpy(next + k, &g, sizeof g);
        }
        st.s = s;
        st.c = c;
        if (b + 1 < full_blocks) st.fixed += series_fixed_from(gen.exact_sum());
    }
    // Drain: the errors of the last full block, then those of the two last
    // full blocks into c, in order.
    const std::int32_t last = full_blocks - 1;
    const std::int32_t last_first = first_index + last * block_terms;
    for (std::int32_t k = 0; k < block_terms; k += W)
        error_group<W, track>(k, block_at(last), running[last & 1], errors[last & 1], last_first, last_s);
    binary32 c = st.c;
    const auto drain = [&](const binary32* block_errors, std::int32_t block_first) {
        for (std::int32_t k = 0; k < block_terms; ++k) {
            const binary32 c_next = c + block_errors[k];
            if constexpr (track) last_c = c_next != c ? block_first + k : last_c;
            c = c_next;
        }
    };
    if (full_blocks >= 2) drain(errors[(last - 1) & 1], last_first - block_terms);
    drain(errors[last & 1], last_first);
    st.c = c;
    st.last_c = last_c;
    if constexpr (track)
        for (int u = 0; u < W; ++u) st.last_s = std::max(st.last_s, last_s[u]);
}

template <int W>
void run_full_blocks_lanes(bool alternating, bool track, std::int32_t first_index, std::int32_t full_blocks,
                           binary32* terms, decade_state& st) {
    if (alternating) {
        if (track) return run_full_blocks<true, W, true>(first_index, full_blocks, terms, st);
        return run_full_blocks<true, W, false>(first_index, full_blocks, terms, st);
    }
    if (track) return run_full_blocks<false, W, true>(first_index, full_blocks, terms, st);
    return run_full_blocks<false, W, false>(first_index, full_blocks, terms, st);
}

}  // namespace
