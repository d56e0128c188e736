#include "engine/series.h"

#include <algorithm>
#include <iterator>

#include "engine/list_sums.h"
#include "engine/two_sum.h"

series_sums generate_series(std::int32_t t, bool alternating, binary32* terms) {
    binary32 ordinary = 0.0f;
    binary128 exact = 0;
    std::int32_t sign = -1;
    for (std::int32_t i = 1; i <= t; ++i) {
        binary32 term = 1.0f / static_cast<binary32>(i);
        if (alternating) {
            sign = -sign;
            term = static_cast<binary32>(sign) * term;
        }
        terms[i - 1] = term;
        ordinary = ordinary + term;
        exact = exact + widen(term);
    }
    return {ordinary, exact};
}

namespace {

// THE EXACT SUM, BLOCK BY BLOCK
//
// For i <= 10^9 < 2^30, binary32(i) < 2^30, so |term i| = 1/binary32(i) lies
// in [2^-30, 1]; with its 24-bit significand, term i is an integer multiple of
// ulp(term i) >= 2^-23 * |term i| / 2 > 2^-24 / i.
//
// Blocks. The terms are taken in blocks a..b of at most 2048 = 2^11 terms. Any
// sum of terms of one block, in any order and grouping, is a multiple of
// 2^-24 / b (the smallest ulp) and at most 2^11 / a in magnitude, so it needs
// at most 11 + 24 + log2(b / a) <= 11 + 24 + 11 = 46 < 53 significant bits
// (b / a <= 2048 at worst, for the first block). Every binary64 addition inside
// a block is therefore exact, whatever the order, and the block sum is exact.
//
// Decades. The block sums are multiples of 2^-53 (the ulp of the smallest
// possible term, 2^-30 * 2^-23) and every partial sum of the decade is at most
// the harmonic number H(10^9) < 22 < 2^5 in magnitude: it needs at most
// 5 + 53 = 58 bits. So the block sums convert exactly to int64 fixed point with
// scale 2^53 and add without overflow (< 2^58). And since each partial sum of
// the written rule (binary128 from +0, one term at a time) needs at most 58 of
// binary128's 113 bits, every binary128 addition of that rule is exact: the
// rule's result is the exact sum, which the fixed-point accumulator holds.
constexpr int fixed_shift = 53;
constexpr std::int32_t block_terms = 2048;

inline std::int64_t to_fixed(double exact_block_sum) {
    return static_cast<std::int64_t>(exact_block_sum * 0x1p53);
}

inline binary128 from_fixed(std::int64_t acc) {
    // Exact: at most 63 significant bits, scaled by a power of two far inside
    // the binary128 range.
    binary128 v = static_cast<binary128>(acc);
    for (int k = 0; k < fixed_shift; ++k) v = v * 0.5Q;
    return v;
}

typedef float v4sf __attribute__((vector_size(16)));
typedef std::int32_t v4si __attribute__((vector_size(16)));
typedef double v2df __attribute__((vector_size(16)));

constexpr v4sf ones = {1.0f, 1.0f, 1.0f, 1.0f};

// Odd indices are positive; a group of four starts at an odd index when the
// block does (blocks and groups have even lengths).
v4sf group_signs(bool alternating, std::int32_t first) {
    if (!alternating) return ones;
    return (first & 1) ? v4sf{1.0f, -1.0f, 1.0f, -1.0f} : v4sf{-1.0f, 1.0f, -1.0f, 1.0f};
}

// Terms i..i+3, four divisions at a time: each lane is the same correctly
// rounded binary32 division as the scalar rule, the int -> binary32
// conversion rounds to nearest like the scalar one, and multiplying by
// binary32(+1) or binary32(-1) is exact.
inline v4sf term_group(v4si idx, v4sf signs) { return (ones / __builtin_convertvector(idx, v4sf)) * signs; }

// Adds the four lanes, widened exactly to binary64, to two binary64 pairs.
inline void add_widened(v4sf g, v2df& lo_sum, v2df& hi_sum) {
    lo_sum += v2df{static_cast<double>(g[0]), static_cast<double>(g[1])};
    hi_sum += v2df{static_cast<double>(g[2]), static_cast<double>(g[3])};
}

inline binary32 scalar_term(std::int32_t i, bool alternating) {
    const binary32 term = 1.0f / static_cast<binary32>(i);
    return alternating ? static_cast<binary32>((i & 1) ? 1 : -1) * term : term;
}

// The sums of a decade so far. The compensated sum starts from s = +0 and
// treats term 1 as an ordinary step: +0 + term 1 is term 1 exactly and the
// error of that step is exactly +0, so s and c are what the rule gives (c
// starts at +0 and can never become -0: an exact zero sum of binary32 values
// is -0 only when both are -0). For the same reason adding +0 to c changes
// nothing, which the pipeline below relies on.
struct decade_state {
    binary32 ordinary = 0.0f;
    binary32 s = 0.0f;
    binary32 c = 0.0f;
    std::int64_t fixed = 0;
};

// Terms first..first+count-1 into out[0..count-1], returning their exact sum.
double generate_block(std::int32_t first, std::int32_t count, bool alternating, binary32* out) {
    const v4sf signs = group_signs(alternating, first);
    v4si idx = {first, first + 1, first + 2, first + 3};
    const v4si step = {4, 4, 4, 4};
    v2df lo_sum = {0.0, 0.0}, hi_sum = {0.0, 0.0};
    std::int32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const v4sf term = term_group(idx, signs);
        __builtin_memcpy(out + j, &term, sizeof term);
        add_widened(term, lo_sum, hi_sum);
        idx += step;
    }
    double sum = (lo_sum[0] + lo_sum[1]) + (hi_sum[0] + hi_sum[1]);
    for (; j < count; ++j) {
        out[j] = scalar_term(first + j, alternating);
        sum += static_cast<double>(out[j]);
    }
    return sum;
}

// errors[k..k+3] = the errors of the steps that added term[k..k+3] to
// running[k..k+3], giving running[k+1..k+4].
inline void error_group(std::int32_t k, const binary32* term, const binary32* running, binary32* errors) {
    v4sf a, x, b;
    __builtin_memcpy(&a, running + k, sizeof a);
    __builtin_memcpy(&x, running + k + 1, sizeof x);
    __builtin_memcpy(&b, term + k, sizeof b);
    const v4sf y = two_sum_error(a, b, x);
    __builtin_memcpy(errors + k, &y, sizeof y);
}

void block_errors(std::int32_t count, const binary32* term, const binary32* running, binary32* errors) {
    std::int32_t k = 0;
    for (; k + 4 <= count; k += 4) error_group(k, term, running, errors);
    for (; k < count; ++k) errors[k] = two_sum_error(running[k], term[k], running[k + 1]);
}

// One block the plain way: generate, run the chains, then the errors and c.
void sum_block(decade_state& st, std::int32_t first, std::int32_t count, bool alternating, binary32* block,
               binary32* running, binary32* errors) {
    st.fixed += to_fixed(generate_block(first, count, alternating, block));
    running[0] = st.s;
    for (std::int32_t k = 0; k < count; ++k) {
        st.ordinary = st.ordinary + block[k];
        st.s = st.s + block[k];
        running[k + 1] = st.s;
    }
    block_errors(count, block, running, errors);
    for (std::int32_t k = 0; k < count; ++k) st.c = st.c + errors[k];
}

}  // namespace

// THE COMPENSATED SUM, PIPELINED
//
// Of the compensated step (x, y) = two_sum(s, term); c = c + y; s = x only the
// running sum s and the correction c (and the ordinary sum) are chains from
// one term to the next; the error y of a step depends only on s, the term and
// x. The chains are bound by the latency of one binary32 addition per term;
// everything else is independent work. So full blocks go through a software
// pipeline: while the chains of block b run (recording every running sum),
// the same loop computes the errors of block b - 1 four lanes at a time from
// its recorded sums (the same binary32 operations on the same operands, hence
// the same bits), adds the errors of block b - 2 to c in order, and generates
// the terms of block b + 1. The out-of-order core overlaps the independent
// work with the chains. A last, partial block goes the plain way.
series_decade sum_series_decade(std::int32_t t, bool alternating, binary32* terms) {
    decade_state st;
    alignas(16) static thread_local binary32 running[2][block_terms + 4];
    alignas(16) static thread_local binary32 errors[2][block_terms];
    alignas(16) static thread_local binary32 spare_terms[block_terms];
    alignas(16) static thread_local binary32 spare_running[block_terms + 4];

    const std::int32_t full_blocks = t / block_terms;
    if (full_blocks >= 1) {
        // Block 0 is generated up front; there are no errors before it.
        st.fixed += to_fixed(generate_block(1, block_terms, alternating, terms));
        std::fill(std::begin(errors[0]), std::end(errors[0]), 0.0f);
        std::fill(std::begin(spare_running), std::end(spare_running), 0.0f);
        for (std::int32_t b = 0; b < full_blocks; ++b) {
            const std::int32_t first = b * block_terms + 1;
            const binary32* term = terms + (first - 1);
            binary32* run = running[b & 1];
            // Block b - 1 (or zeros before block 0, whose errors are +0 and unused).
            const binary32* prev_run = b >= 1 ? running[(b - 1) & 1] : spare_running;
            const binary32* prev_term = b >= 1 ? term - block_terms : spare_running;
            binary32* prev_errors = errors[(b - 1) & 1];
            // Errors of block b - 2 (+0 before block 2: zeros at block 0,
            // the errors of the zero spare block at block 1).
            const binary32* old_errors = errors[b & 1];
            binary32* next = b + 1 < full_blocks ? terms + (first - 1 + block_terms) : spare_terms;
            const std::int32_t next_first = first + block_terms;
            const v4sf signs = group_signs(alternating, next_first);
            v4si idx = {next_first, next_first + 1, next_first + 2, next_first + 3};
            const v4si step = {4, 4, 4, 4};
            v2df lo_sum = {0.0, 0.0}, hi_sum = {0.0, 0.0};

            run[0] = st.s;
            for (std::int32_t k = 0; k < block_terms; k += 4) {
                for (std::int32_t u = 0; u < 4; ++u) {
                    st.ordinary = st.ordinary + term[k + u];
                    st.s = st.s + term[k + u];
                    run[k + u + 1] = st.s;
                    st.c = st.c + old_errors[k + u];
                }
                error_group(k, prev_term, prev_run, prev_errors);

                const v4sf g = term_group(idx, signs);
                __builtin_memcpy(next + k, &g, sizeof g);
                add_widened(g, lo_sum, hi_sum);
                idx += step;
            }
            if (b + 1 < full_blocks) st.fixed += to_fixed((lo_sum[0] + lo_sum[1]) + (hi_sum[0] + hi_sum[1]));
        }
        // Drain: the errors of the last full block, then those of the two
        // last full blocks into c, in order.
        const std::int32_t last = full_blocks - 1;
        block_errors(block_terms, terms + last * block_terms, running[last & 1], errors[last & 1]);
        if (full_blocks >= 2)
            for (binary32 y : errors[(last - 1) & 1]) st.c = st.c + y;
        for (binary32 y : errors[last & 1]) st.c = st.c + y;
    }
    const std::int32_t done = full_blocks * block_terms;
    if (done < t) sum_block(st, done + 1, t - done, alternating, terms + done, running[0], errors[0]);
    return {{st.ordinary, from_fixed(st.fixed)}, {st.s + st.c, st.c}};
}
