// The methods that need every term at once, and SumK for any K, written
// plainly from their published descriptions over whole vectors in a format
// F (a sort by std::stable_sort, the passes one after another): what the
// tests hold the program's streamed forms against.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "compare/methods/format_arithmetic.h"

namespace whole_list_reference {

// Every format's arithmetic, for typed tests (TypeParam::arithmetic).
template <class F>
struct in {
    using arithmetic = F;
};
using every_format = ::testing::Types<in<binary16_arithmetic>, in<bfloat16_arithmetic>, in<binary32_arithmetic>,
                                      in<binary64_arithmetic>>;

template <class V>
bool same_value(V a, V b) {
    return (a != a && b != b) || a == b;
}

// Knuth's TwoSum in F, as published.
template <class F, class V = typename F::value>
void two_sum(V a, V b, V& s, V& e) {
    s = add<F>(a, b);
    const V bb = sub<F>(s, a);
    e = add<F>(sub<F>(a, sub<F>(s, bb)), sub<F>(b, bb));
}

// SumK (Ogita, Rump and Oishi, Algorithm 4.8): K - 1 VecSums over the
// vector, then the sum of all but the last plus the last.
template <class F, class V = typename F::value>
V sum_k(std::vector<V> p, int k) {
    for (int level = 1; level < k; ++level) {
        for (std::size_t i = 1; i < p.size(); ++i) two_sum<F>(p[i], p[i - 1], p[i], p[i - 1]);
    }
    V r = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) r = add<F>(r, p[i]);
    return add<F>(r, p.back());
}

template <class V>
std::vector<V> by_decreasing_magnitude(std::vector<V> x) {
    std::stable_sort(x.begin(), x.end(), [](V a, V b) { return std::fabs(a) > std::fabs(b); });
    return x;
}

// Priest's doubly compensated summation (Higham, Algorithm 4.3).
template <class F, class V = typename F::value>
V priest(const std::vector<V>& terms) {
    const std::vector<V> x = by_decreasing_magnitude(terms);
    V s = x[0], c = 0;
    for (std::size_t k = 1; k < x.size(); ++k) {
        const V y = add<F>(c, x[k]);
        const V u = sub<F>(x[k], sub<F>(y, c));
        const V t = add<F>(y, s);
        const V v = sub<F>(y, sub<F>(t, s));
        const V z = add<F>(u, v);
        s = add<F>(t, z);
        c = sub<F>(z, sub<F>(s, t));
    }
    return s;
}

// A streamed method (an accumulator of compare/methods) over x.
template <class A, class V>
V streamed(A a, const std::vector<V>& x) {
    a.start(x[0]);
    for (std::size_t i = 1; i < x.size(); ++i) a.add(x[i], static_cast<std::int64_t>(i + 1));
    return a.value();
}

// Left to right from the first term.
template <class F, class V = typename F::value>
V ordinary(const std::vector<V>& x) {
    V s = x[0];
    for (std::size_t i = 1; i < x.size(); ++i) s = add<F>(s, x[i]);
    return s;
}

// Fisher-Yates from the last place down on std::mt19937_64 of the seed, j
// drawn again while it falls in the top partial block of 2^64, then taken
// modulo i + 1: the order term_orders.h documents.
template <class V>
std::vector<V> fisher_yates(std::vector<V> x, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    for (std::size_t i = x.size(); i > 1; --i) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % i;
        std::uint64_t r = engine();
        while (r >= limit) r = engine();
        std::swap(x[i - 1], x[r % i]);
    }
    return x;
}

}  // namespace whole_list_reference
