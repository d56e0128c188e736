// The sum numpy's np.sum gives for a contiguous one-dimensional array, in
// the order it adds: found by experiment against numpy itself (every size
// around 8, 128, 8192 and their multiples, and on to 10^6 values, random
// values of mixed signs and magnitudes, bit for bit) and held to it by the
// tests (tests/compare/numpy_peer.py).
//
// THE ORDER
//
// The array is taken in chunks of 8192 values (numpy's default buffer), the
// last one shorter. Each chunk is summed by the pairwise tree
// (pairwise_sum.h: halves at multiples of 8, leaves of up to 128 values in
// 8 accumulators), and the chunk sums are added one after another into a
// sum that starts at +0: ((+0 + p1) + p2) + ... So up to 8192 values the
// sum is the pairwise tree's (but for the sign of a zero: +0 + -0 is +0),
// and beyond it the chunks' sums form an ordinary sum.
//
// binary16 (numpy's float16) is summed wider: each chunk's tree in binary32
// over the values widened, and each chunk sum added to the running binary16
// sum in binary32 and the result rounded to binary16 at once: the sum is
// rounded to binary16 once per chunk. Every other format (numpy has
// binary32 and binary64; bfloat16 and the rest it has not) takes the same
// order in the format itself, every addition rounded to it. (numpy rounds
// to nearest only; in another mode each rounding, binary16's two a chunk
// among them, is that mode's.)
#pragma once

#include <cstdint>
#include <type_traits>

#include "compare/methods/format_arithmetic.h"
#include "compare/methods/pairwise_sum.h"

// The arithmetic of numpy's chunks in F: binary32 for binary16, F itself
// otherwise.
template <class F>
using numpy_chunk_arithmetic =
    std::conditional_t<F::format == number_format::fp16, arithmetic_in<number_format::fp32, F::mode>, F>;

// How many rounded additions a value of a list of n passes through on its
// way to numpy's sum, at most: `own` rounded to the format, `wide` to the
// wider format (binary16's chunks in binary32; 0 elsewhere), for the bound
// (error_bounds.h, mixed_tree_error_bound).
struct numpy_depths {
    std::int64_t own;
    std::int64_t wide;
};

template <class F>
class basic_numpy_sum {
public:
    using V = typename F::value;
    using chunk_arithmetic = numpy_chunk_arithmetic<F>;
    static_assert(std::is_same_v<V, typename chunk_arithmetic::value>, "the chunks hold the format's values as they are");

    static constexpr std::int64_t chunk_length = 8192;

    // For exactly `n` (>= 0) terms; the sum of no terms is +0.
    // A stochastic mode's roundings from `draws`: the chunk sums' additions
    // from it, each chunk's tree from a stream apart of its own.
    explicit basic_numpy_sum(std::int64_t n, typename F::draws draws = {}) : left_(n), chunk_(0), draws_(draws) {
        next_chunk();
    }

    // The next `count` terms, in order; no more than n in all.
    void add(const V* terms, std::int64_t count);

    bool complete() const { return left_ == 0 && chunk_left_ == 0; }

    // The sum; requires complete().
    V value() const { return sum_; }

    static numpy_depths rounding_depths(std::int64_t n);

private:
    void next_chunk();
    V joined(V sum, V chunk);

    std::int64_t left_;            // terms not yet in a chunk
    std::int64_t chunk_left_ = 0;  // terms the open chunk still takes
    basic_pairwise_sum<chunk_arithmetic> chunk_;
    V sum_ = 0;
    std::uint64_t chunks_ = 0;  // chunks begun
    [[no_unique_address]] typename F::draws draws_;
};

#define SUMERR_NUMPY_SUM(FORMAT, MODE) \
    extern template class basic_numpy_sum<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_ARITHMETIC(SUMERR_NUMPY_SUM)
#undef SUMERR_NUMPY_SUM
using numpy_sum = basic_numpy_sum<binary32_arithmetic>;
