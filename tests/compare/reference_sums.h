// Sums written here from the published algorithms, over whole vectors (not
// streamed), to check the comparison's methods against; the exact sum is the
// engine's.
#pragma once


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/list_sums.h"
#include "support/binary128_library.h"

namespace reference {

using list = std::vector<float>;

inline std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The same result: the same bits, or both NaN. A zero may differ in its sign
// where `any_zero` (SumK's sums start from +0).
inline ::testing::AssertionResult same_result(float expected, float actual, bool any_zero = false) {
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    if (bits(expected) == bits(actual)) return ::testing::AssertionSuccess();
    if (any_zero && expected == 0.0f && actual == 0.0f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << std::hexfloat << expected << ", got " << actual;
}

// The exact sum rounded once to binary128: the engine's, which its own tests
// check against exact rationals; a sequential binary128 sum would round where
// the terms span more than 113 bits.
inline binary128 exact_sum(const list& x) { return exact_sum_list(static_cast<std::int32_t>(x.size()), x.data()); }

inline float ordinary_sum(const list& x) {
    float s = x[0];
    for (std::size_t i = 1; i < x.size(); ++i) s += x[i];
    return s;
}

// Knuth's TwoSum.
inline void two_sum(float a, float b, float& s, float& e) {
    s = a + b;
    const float bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// sumerr's compensated sum: the running sum from the first term, the errors
// of every addition summed apart, added at the end.
inline float compensated_sum(const list& x, float& correction) {
    float s = x[0], c = 0.0f;
    for (std::size_t i = 1; i < x.size(); ++i) {
        float e;
        two_sum(s, x[i], s, e);
        c += e;
    }
    correction = c;
    return s + c;
}

inline float kahan_sum(const list& x) {
    float sum = x[0], c = 0.0f;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const float y = x[i] - c;
        const float t = sum + y;
        c = (t - sum) - y;
        sum = t;
    }
    return sum;
}

inline float neumaier_sum(const list& x) {
    float sum = x[0], c = 0.0f;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const float t = sum + x[i];
        if (std::fabs(sum) >= std::fabs(x[i])) {
            c += (sum - t) + x[i];
        } else {
            c += (x[i] - t) + sum;
        }
        sum = t;
    }
    return sum + c;
}

// The recursion as numpy writes it, over the whole array.
inline float pairwise_recursive(const float* a, std::int64_t n) {
    if (n < 8) {
        float res = -0.0f;
        for (std::int64_t i = 0; i < n; ++i) res += a[i];
        return res;
    }
    if (n <= 128) {
        float r[8];
        for (int j = 0; j < 8; ++j) r[j] = a[j];
        std::int64_t i;
        for (i = 8; i < n - (n % 8); i += 8) {
            for (int j = 0; j < 8; ++j) r[j] += a[i + j];
        }
        float res = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) res += a[i];
        return res;
    }
    std::int64_t n2 = n / 2;
    n2 -= n2 % 8;
    return pairwise_recursive(a, n2) + pairwise_recursive(a + n2, n - n2);
}

// VecSum: p[i] and p[i-1] become the sum and the error of p[i] + p[i-1].
inline void vec_sum(list& p) {
    for (std::size_t i = 1; i < p.size(); ++i) two_sum(p[i], p[i - 1], p[i], p[i - 1]);
}

// SumK with K = 3: two VecSums, then the plain sum of all but the last,
// plus the last.
inline float sum_k3(list p) {
    vec_sum(p);
    vec_sum(p);
    float r = 0.0f;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) r += p[i];
    return r + p.back();
}

// np.sum's order: chunks of 8192 by the recursion above, their sums added
// one after another to +0.
inline float numpy_sum(const list& x) {
    float out = 0.0f;
    for (std::size_t k = 0; k < x.size(); k += 8192) {
        out += pairwise_recursive(x.data() + k, static_cast<std::int64_t>(std::min<std::size_t>(8192, x.size() - k)));
    }
    return out;
}

// The lanes r, r + s, r + 2s, ... of `lane` (K / s of them) joined as a
// vector is halved: the lanes of each half of the vector added pairwise,
// lane j with lane j + K/2, so the lanes whose index is r modulo 2s form
// one side and those r + s modulo 2s the other.
inline float halved(const std::vector<float>& lane, std::size_t r, std::size_t s) {
    if (s >= lane.size()) return lane[r];
    return halved(lane, r, 2 * s) + halved(lane, r + s, 2 * s);
}

// K strided accumulators over the complete groups of K, each from -0, joined
// by halving, then the terms left over one by one.
inline float lanes_sum(const list& x, std::size_t k) {
    const std::size_t full = x.size() - x.size() % k;
    std::vector<float> lane(k);
    for (std::size_t j = 0; j < k; ++j) {
        float s = -0.0f;
        for (std::size_t i = j; i < full; i += k) s += x[i];
        lane[j] = s;
    }
    float s = halved(lane, 0, 1);
    for (std::size_t i = full; i < x.size(); ++i) s += x[i];
    return s;
}

// The tree over powers of two by recursion over index ranges: the first 2^k
// terms (2^k the largest power of two below n) and the rest.
inline float power_tree_sum(const float* a, std::size_t n) {
    if (n == 0) return 0.0f;
    if (n == 1) return a[0];
    std::size_t left = 1;
    while (2 * left < n) left *= 2;
    return power_tree_sum(a, left) + power_tree_sum(a + left, n - left);
}

// FABsum: each block of b (the last may be shorter) summed from its first
// term, the block sums by the compensated sum.
inline float blocked_sum(const list& x, std::size_t b) {
    list sums;
    for (std::size_t k = 0; k < x.size(); k += b) {
        const list block(x.begin() + static_cast<std::ptrdiff_t>(k),
                         x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), k + b)));
        sums.push_back(ordinary_sum(block));
    }
    float correction = 0.0f;
    return sums.empty() ? 0.0f : compensated_sum(sums, correction);
}

inline float binary64_sum(const list& x) {
    double d = x[0];
    for (std::size_t i = 1; i < x.size(); ++i) d += static_cast<double>(x[i]);
    return static_cast<float>(d);
}

// The spacing of binary32 numbers at |s|, from s's binary exponent.
inline binary128 ulp_at(binary128 s) {
    int e = 0;
    library_frexp(s, &e);  // |s| = m 2^e, 1/2 <= m < 1 (e = 0 for s = 0)
    const int exponent = s == 0 ? -126 : std::max(e - 1, -126);
    return library_ldexp(1.0Q, exponent - 23);
}

}  // namespace reference
