// Pairwise summation, streamed: the terms arrive in order, in pieces of any
// size, and only the open nodes of the summation tree are kept (O(log n)).
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "compare/methods/format_arithmetic.h"

// The tree is the one numpy builds for its sums: a run of more than 128
// terms splits at half its length, rounded down to a multiple of 8, and the
// two halves' sums are added; a run of 8 to 128 terms is summed in 8
// accumulators (term j into accumulator j mod 8 up to the last multiple of 8),
// which are added as ((r0 + r1) + (r2 + r3)) + ((r4 + r5) + (r6 + r7)), and
// the remaining terms are added to that one by one; a run of fewer than 8
// terms is summed left to right from -0 (the additive identity: the first
// term itself). The tree depends on the count, so the count is given first.
// Every addition is rounded to the format F, in F's mode; in a stochastic
// mode the tree's additions draw from `draws`, the tree's own stream.
template <class F>
class basic_pairwise_sum {
public:
    using V = typename F::value;
    using draws_type = typename F::draws;

    // For exactly `n` (>= 0) terms; the sum of no terms is +0.
    explicit basic_pairwise_sum(std::int64_t n, draws_type draws = {});

    // The next `count` terms, in order; no more than n in all.
    void add(const V* terms, std::int64_t count);

    // True once all n terms have been added.
    bool complete() const { return complete_; }

    // The sum; requires complete().
    V value() const { return result_; }

    // The sum of one run of at most 128 terms (the leaves of the tree).
    static V leaf_sum(const V* terms, std::int32_t n, draws_type& draws);
    static V leaf_sum(const V* terms, std::int32_t n)
        requires(!F::stochastic)
    {
        draws_type none;
        return leaf_sum(terms, n, none);
    }

    static constexpr std::int32_t leaf_limit = 128;

    // The length of the left half of a run of n > leaf_limit terms: half of
    // n, rounded down to a multiple of 8.
    static constexpr std::int64_t left_half(std::int64_t n) { return n / 2 - (n / 2) % 8; }

    // The most rounded additions any one term of n passes through on its way
    // to the sum (the depth the error bound takes): in a run of fewer than 8
    // terms, the first one's n - 1 (its addition to -0 is exact); in a run
    // of 8 to 128, q + 2 + r with q = n / 8 and r = n mod 8 (q - 1 in its
    // accumulator, 3 joining the accumulators, r for the terms after them);
    // above, one more than the deeper half.
    static int rounding_depth(std::int64_t n);

private:
    struct open_node {
        std::int64_t right_length;  // terms of the right half, still to come
        V left;                  // the left half's sum, once known
        bool left_known;
    };
    void descend(std::int64_t length);
    void finish_leaf(V sum);

    // Every split at least halves the length, so 64 levels hold any count.
    open_node path_[64];
    int depth_ = 0;
    V leaf_[leaf_limit];
    std::int32_t leaf_length_ = 0;
    std::int32_t leaf_filled_ = 0;
    V result_ = 0;
    bool complete_ = false;
    [[no_unique_address]] draws_type draws_;
};

#define SUMERR_PAIRWISE_SUM(FORMAT, MODE) \
    extern template class basic_pairwise_sum<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_ARITHMETIC(SUMERR_PAIRWISE_SUM)
#undef SUMERR_PAIRWISE_SUM
using pairwise_sum = basic_pairwise_sum<binary32_arithmetic>;
