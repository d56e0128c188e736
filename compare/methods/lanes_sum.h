// The sum a vectorising compiler makes of the plain loop `s += x[i]` once it
// may reassociate it: K strided accumulators (the lanes of a vector
// register, or K unrolled chains), term i (from 0) into lane i mod K, each
// lane left to right; after the last complete group of K terms the lanes are
// joined by halving, as a vector is reduced (lane j + lane j + K/2 for
// j < K/2, then j + K/4, ..., one lane left), and the n mod K terms left
// over are added to that one by one (the loop's scalar tail). A list of
// fewer than K terms is the tail alone: the ordinary sum. Every lane starts
// from -0, the additive identity, so that a zero sum has the sign the exact
// sum has. Every addition is rounded to the format F.
#pragma once

#include <cstdint>

#include "compare/methods/format_arithmetic.h"

template <class F, int K>
struct basic_lanes_sum {
    using V = typename F::value;
    static_assert(K >= 2 && (K & (K - 1)) == 0, "a vector's lanes: a power of two");

    V lane[K];     // the sums of the complete groups, lane by lane
    V pending[K];  // the terms of the group not yet complete
    int filled = 0;
    [[no_unique_address]] typename F::draws draws{};  // a stochastic mode's (fused_accumulators.h)

    void start(V x) {
        for (V& l : lane) l = -V{0};
        filled = 0;
        add(x, 1);
    }
    void add(V x, std::int64_t) {
        pending[filled++] = x;
        if (filled < K) return;
        for (int j = 0; j < K; ++j) lane[j] = ::add<F>(lane[j], pending[j], draws);
        filled = 0;
    }
    // Terms after the first, `count` of them, in order: the same additions
    // as add() one at a time, whole groups of K straight from `terms`
    // (where the group being filled is empty), which the processor runs as
    // K independent chains, or one vector addition.
    void add_all(const V* terms, std::int64_t count) {
        for (; count > 0 && filled != 0; --count) add(*terms++, 0);
        for (; count >= K; count -= K, terms += K)
            for (int j = 0; j < K; ++j) lane[j] = ::add<F>(lane[j], terms[j], draws);
        for (; count > 0; --count) add(*terms++, 0);
    }
    // (A stochastic mode's joins draw from a stream apart: reading the value
    // leaves the lanes' draws as they were.)
    V value() const {
        auto apart = draws.apart(1);
        V v[K];
        for (int j = 0; j < K; ++j) v[j] = lane[j];
        for (int half = K / 2; half >= 1; half /= 2)
            for (int j = 0; j < half; ++j) v[j] = ::add<F>(v[j], v[j + half], apart);
        V s = v[0];
        for (int j = 0; j < filled; ++j) s = ::add<F>(s, pending[j], apart);
        return s;
    }

    // The most rounded additions a term of n passes through: with q = n / K
    // complete groups and r = n mod K left over, q - 1 in its lane (the
    // first addition, to -0, is exact), log2 K joining the lanes and the r
    // of the tail; fewer than K terms, the ordinary sum's n - 1.
    static std::int64_t rounding_depth(std::int64_t n) {
        if (n < K) return n > 1 ? n - 1 : 0;
        int joins = 0;
        for (int k = K; k > 1; k /= 2) ++joins;
        return n / K - 1 + joins + n % K;
    }
};
