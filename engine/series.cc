#include "engine/series.h"

#include <algorithm>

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

// Terms first..first+count-1 into out[0..count-1], returning their exact sum.
// Four divisions at a time: each lane is the same correctly rounded binary32
// division as the scalar rule, and the int -> binary32 conversion rounds to
// nearest like the scalar one. Multiplying by binary32(+1) or binary32(-1) is
// exact either way.
double generate_block(std::int32_t first, std::int32_t count, bool alternating, binary32* out) {
    const v4sf one = {1.0f, 1.0f, 1.0f, 1.0f};
    // Odd indices are positive.
    const v4sf signs = !alternating ? one
                       : (first & 1) ? v4sf{1.0f, -1.0f, 1.0f, -1.0f}
                                     : v4sf{-1.0f, 1.0f, -1.0f, 1.0f};
    v4si idx = {first, first + 1, first + 2, first + 3};
    const v4si step = {4, 4, 4, 4};
    v2df lo_sum = {0.0, 0.0}, hi_sum = {0.0, 0.0};
    std::int32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const v4sf term = (one / __builtin_convertvector(idx, v4sf)) * signs;
        __builtin_memcpy(out + j, &term, sizeof term);
        lo_sum += v2df{term[0], term[1]};
        hi_sum += v2df{term[2], term[3]};
        idx += step;
    }
    double sum = (lo_sum[0] + lo_sum[1]) + (hi_sum[0] + hi_sum[1]);
    for (; j < count; ++j) {
        const std::int32_t i = first + j;
        binary32 term = 1.0f / static_cast<binary32>(i);
        if (alternating) term = static_cast<binary32>((i & 1) ? 1 : -1) * term;
        out[j] = term;
        sum += static_cast<double>(term);
    }
    return sum;
}

}  // namespace

// THE COMPENSATED SUM, SPLIT
//
// Of the compensated step (x, y) = two_sum(s, term); c = c + y; s = x only the
// running sum x and the correction c are chains from one term to the next; the
// error y of a step depends only on s, term and x. So each block runs the
// chains of s, c and the ordinary sum side by side in one scalar loop that
// records every running sum, and then computes the errors four lanes at a time
// from the recorded sums: the same binary32 operations on the same operands,
// hence the same bits. c takes the errors of the previous block, in order,
// during the next block's scalar loop, so its chain overlaps the others.
series_decade sum_series_decade(std::int32_t t, bool alternating, binary32* terms) {
    binary32 ordinary = 0.0f;
    binary32 s = 0.0f;
    binary32 c = 0.0f;
    std::int64_t fixed = 0;
    // running[k] is s before term k of the block, running[k + 1] after it.
    alignas(16) binary32 running[block_terms + 1];
    alignas(16) binary32 errors[2][block_terms];
    int current = 0;
    std::int32_t pending_from = 0, pending_count = 0;  // errors[current ^ 1] not yet in c

    for (std::int32_t first = 1; first <= t; first += block_terms) {
        const std::int32_t count = std::min(block_terms, t - first + 1);
        binary32* block = terms + (first - 1);
        fixed += to_fixed(generate_block(first, count, alternating, block));

        std::int32_t from = 0;
        if (first == 1) {  // the compensated sum starts from term 1 itself
            s = block[0];
            ordinary = ordinary + block[0];
            from = 1;
        }
        // Lockstep: each term of this block advances the ordinary sum and s,
        // and one pending error of the previous block advances c.
        const binary32* pending = errors[current ^ 1] + pending_from;
        const std::int32_t pending_left = pending_count - pending_from;
        const std::int32_t lockstep = std::min(count - from, pending_left);
        const binary32* term = block + from;
        binary32* after = running + from + 1;
        running[from] = s;
        for (std::int32_t k = 0; k < lockstep; ++k) {
            ordinary = ordinary + term[k];
            s = s + term[k];
            after[k] = s;
            c = c + pending[k];
        }
        for (std::int32_t k = lockstep; k < count - from; ++k) {
            ordinary = ordinary + term[k];
            s = s + term[k];
            after[k] = s;
        }
        for (std::int32_t k = lockstep; k < pending_left; ++k) c = c + pending[k];

        binary32* out = errors[current];
        std::int32_t k = from;
        for (; k + 4 <= count; k += 4) {
            v4sf a, x, b;
            __builtin_memcpy(&a, running + k, sizeof a);
            __builtin_memcpy(&x, running + k + 1, sizeof x);
            __builtin_memcpy(&b, block + k, sizeof b);
            const v4sf y = two_sum_error(a, b, x);
            __builtin_memcpy(out + k, &y, sizeof y);
        }
        for (; k < count; ++k) out[k] = two_sum_error(running[k], block[k], running[k + 1]);
        pending_from = from;
        pending_count = count;
        current ^= 1;
    }
    for (std::int32_t m = pending_from; m < pending_count; ++m) c = c + errors[current ^ 1][m];
    return {{ordinary, from_fixed(fixed)}, {s + c, c}};
}
