// FABsum (Blanchard, Higham and Mary, "A class of fast and accurate
// summation algorithms", SIAM J. Sci. Comput. 42(3), 2020): the terms in
// blocks of B, each block summed left to right from its first term (the
// fast sum), and the block sums by a compensated sum (the accurate one):
// here Sum2, sumerr's compensated sum (accumulators.h), whose bound is
// proved for every count. The last block may be shorter. Every operation
// is rounded to F.
#pragma once

#include <cstdint>

#include "compare/methods/accumulators.h"
#include "compare/methods/method.h"

template <class F>
struct basic_blocked_sum {
    using V = typename F::value;

    std::int64_t block = method_parameters{}.block;  // B
    V current = 0;             // the open block's sum
    std::int64_t filled = 0;   // its terms
    std::int64_t closed = 0;   // the blocks summed into `blocks`
    basic_compensated_accumulator<F> blocks;  // with a stream of its own, apart from `draws`
    [[no_unique_address]] typename F::draws draws{};  // a stochastic mode's (fused_accumulators.h)

    basic_blocked_sum() = default;
    explicit basic_blocked_sum(std::int64_t b) : block(b) {}

    void start(V x) {
        filled = closed = 0;
        blocks.draws = draws.apart(2);
        add(x, 1);
    }
    void add(V x, std::int64_t) {
        current = filled == 0 ? x : ::add<F>(current, x, draws);
        if (++filled < block) return;
        into(blocks, closed, current);
        ++closed;
        filled = 0;
    }
    V value() const {
        if (filled == 0) return closed == 0 ? V{0} : blocks.value();
        basic_compensated_accumulator<F> all = blocks;
        into(all, closed, current);
        return all.value();
    }

private:
    // The block sum after `before` others into the compensated sum.
    static void into(basic_compensated_accumulator<F>& sum, std::int64_t before, V block_sum) {
        if (before == 0) {
            sum.start(block_sum);
        } else {
            sum.add(block_sum, before + 1);
        }
    }
};
