/*
 * Sums a stream of terms along a tree whose shape is fixed by the count given at construction. The
 * path array stands in for recursion: descend pushes a node for each split until it reaches a
 * leaf, add fills that leaf, and finish_leaf carries its sum upward until a node still needs its
 * right half. The depth functions repeat the same splits without any terms.
 */
#include "compare/methods/pairwise_sum.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

template <class F>
typename F::value basic_pairwise_sum<F>::leaf_sum(const V* a, std::int32_t n, draws_type& draws) {
    const auto plus = [&draws](V x, V y) { return ::add<F>(x, y, draws); };
    if (n < 8) {
        V res = -0.0;
        for (std::int32_t i = 0; i < n; ++i) res = plus(res, a[i]);
        return res;
    }
    V r[8];
    for (int j = 0; j < 8; ++j) r[j] = a[j];
    std::int32_t i = 8;
    // With n = 21 this loop takes terms 8 to 15, and terms 16 to 20 are left for the tail loop.
    for (; i < n - n % 8; i += 8)
        for (int j = 0; j < 8; ++j) r[j] = plus(r[j], a[i + j]);
    V res = plus(plus(plus(r[0], r[1]), plus(r[2], r[3])), plus(plus(r[4], r[5]), plus(r[6], r[7])));
    for (; i < n; ++i) res = plus(res, a[i]);
    return res;
}

namespace {

// The runs of one level take only a few lengths (the two halves of a run
// differ by at most 8 terms), so remembering the depths of the lengths seen
// makes this a few calls per level.
int depth_of(std::int64_t n, std::map<std::int64_t, int>& seen) {
    if (n < 8) return n > 1 ? static_cast<int>(n - 1) : 0;
    if (n <= pairwise_sum::leaf_limit) return static_cast<int>(n / 8 + 2 + n % 8);
    if (const auto at = seen.find(n); at != seen.end()) return at->second;
    const std::int64_t half = pairwise_sum::left_half(n);
    // For n = 300 the halves are 144 and 156 terms with depths 12 and 17, giving 18.
    const int depth = 1 + std::max(depth_of(half, seen), depth_of(n - half, seen));
    seen.emplace(n, depth);
    return depth;
}

}  // namespace

template <class F>
int basic_pairwise_sum<F>::rounding_depth(std::int64_t n) {
    std::map<std::int64_t, int> seen;
    return depth_of(n, seen);
}

template <class F>
basic_pairwise_sum<F>::basic_pairwise_sum(std::int64_t n, draws_type draws) : draws_(draws) {
    if (n <= 0) {
        complete_ = true;
        return;
    }
    descend(n);
}

template <class F>
void basic_pairwise_sum<F>::descend(std::int64_t length) {
    // A length of 300 pushes right halves of 156 and then 72, leaving a first leaf of 72.
    while (length > leaf_limit) {
        const std::int64_t half = left_half(length);
        path_[depth_++] = {length - half, V(0), false};
        length = half;
    }
    leaf_length_ = static_cast<std::int32_t>(length);
    leaf_filled_ = 0;
}

template <class F>
void basic_pairwise_sum<F>::finish_leaf(V sum) {
    while (depth_ > 0) {
        open_node& top = path_[depth_ - 1];
        // A node stays on the path while its right half is summed, so that half's nodes stack
        // above it and are popped first.
        if (!top.left_known) {
            top.left = sum;
            top.left_known = true;
            descend(top.right_length);
            return;
        }
        sum = ::add<F>(top.left, sum, draws_);
        --depth_;
    }
    result_ = sum;
    complete_ = true;
}

template <class F>
void basic_pairwise_sum<F>::add(const V* terms, std::int64_t count) {
    while (count > 0) {
        // Checked only while terms remain, so a call with count 0 is accepted after completion.
        if (complete_) std::abort();  // more terms than announced: a fault of the caller
        // A leaf already begun in the buffer must be finished there, or its earlier terms would be
        // lost.
        if (leaf_filled_ == 0 && count >= leaf_length_) {
            // A whole leaf in the caller's terms: summed where it stands.
            const V sum = leaf_sum(terms, leaf_length_, draws_);
            terms += leaf_length_;
            count -= leaf_length_;
            finish_leaf(sum);
            continue;
        }
        const std::int32_t take = static_cast<std::int32_t>(std::min<std::int64_t>(count, leaf_length_ - leaf_filled_));
        std::memcpy(leaf_ + leaf_filled_, terms, sizeof(V) * static_cast<std::size_t>(take));
        leaf_filled_ += take;
        terms += take;
        count -= take;
        if (leaf_filled_ == leaf_length_) finish_leaf(leaf_sum(leaf_, leaf_length_, draws_));
    }
}

#define SUMERR_PAIRWISE_SUM(FORMAT, MODE) \
    template class basic_pairwise_sum<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_ARITHMETIC(SUMERR_PAIRWISE_SUM)
#undef SUMERR_PAIRWISE_SUM
