// A balanced binary tree over powers of two, as a parallel reduction adds:
// level by level, neighbours 2j and 2j + 1 are added, and a value left
// without a neighbour (the last of an odd count) goes up a level as it is.
// That is the tree of a count padded to the next power of two with empty
// leaves, a node with one empty child passing the other up unchanged; for
// n terms not a power of two, the first 2^k (the largest power of two below
// n) form the left subtree and the other n - 2^k the right one, split the
// same way. Streamed with one open node a level: term by term the complete
// subtrees are joined like the carries of a binary counter, and the sum
// joins what is open from the right. Every addition is rounded to F; the
// sum of one term is the term, of none +0.
#pragma once

#include <cstdint>

#include "compare/methods/format_arithmetic.h"

template <class F>
struct basic_power_tree_sum {
    using V = typename F::value;

    // The complete subtrees not yet joined, left to right, of strictly
    // falling levels (a subtree of level l holds 2^l terms): 64 levels
    // hold any count.
    V sums[64];
    int level[64];
    int open = 0;
    [[no_unique_address]] typename F::draws draws{};  // a stochastic mode's (fused_accumulators.h)

    void start(V x) {
        open = 0;
        add(x, 1);
    }
    void add(V x, std::int64_t) {
        V s = x;
        int l = 0;
        while (open > 0 && level[open - 1] == l) {
            s = ::add<F>(sums[--open], s, draws);
            ++l;
        }
        sums[open] = s;
        level[open++] = l;
    }
    V value() const {
        if (open == 0) return V{0};
        auto apart = draws.apart(1);  // reading leaves the stream as it was
        V s = sums[open - 1];
        for (int k = open - 2; k >= 0; --k) s = ::add<F>(sums[k], s, apart);
        return s;
    }

    // The most rounded additions a term passes through: the padded tree's
    // height, ceil(log2 n).
    static std::int64_t rounding_depth(std::int64_t n) {
        std::int64_t height = 0;
        while (height < 63 && (std::int64_t{1} << height) < n) ++height;
        return height;
    }
};
