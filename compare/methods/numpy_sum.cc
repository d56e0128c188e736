#include "compare/methods/numpy_sum.h"

#include <algorithm>
#include <cstdlib>

template <class F>
void basic_numpy_sum<F>::next_chunk() {
    const std::int64_t length = std::min(left_, chunk_length);
    left_ -= length;
    chunk_left_ = length;
    chunk_ = basic_pairwise_sum<chunk_arithmetic>(length, draws_.apart(++chunks_));
}

template <class F>
typename F::value basic_numpy_sum<F>::joined(V sum, V chunk) {
    if constexpr (F::format == number_format::fp16) {
        // The binary16 sum widened, the binary32 chunk sum added in binary32
        // and the result rounded to binary16: two roundings, as numpy does
        // it (not the one rounding of the exact sum to binary16).
        return F::narrow(::add<chunk_arithmetic>(sum, chunk, draws_), draws_);
    } else {
        return ::add<F>(sum, chunk, draws_);
    }
}

template <class F>
void basic_numpy_sum<F>::add(const V* terms, std::int64_t count) {
    while (count > 0) {
        if (chunk_left_ == 0) std::abort();  // more terms than announced: a fault of the caller
        const std::int64_t take = std::min(count, chunk_left_);
        chunk_.add(terms, take);
        terms += take;
        count -= take;
        chunk_left_ -= take;
        if (chunk_left_ == 0) {
            sum_ = joined(sum_, chunk_.value());
            next_chunk();
        }
    }
}

template <class F>
numpy_depths basic_numpy_sum<F>::rounding_depths(std::int64_t n) {
    if (n <= 0) return {0, 0};
    // c chunks: the first chunk's terms pass its tree and then the c - 1
    // additions of the later chunks (its own addition to +0 is exact in the
    // format); the last chunk's its tree and its one addition; every chunk
    // between them no more than the first, whose tree is a full chunk's.
    const std::int64_t chunks = (n + chunk_length - 1) / chunk_length;
    const std::int64_t first = pairwise_sum::rounding_depth(std::min(n, chunk_length));
    const std::int64_t last = pairwise_sum::rounding_depth(n - (chunks - 1) * chunk_length);
    const std::int64_t deepest = chunks == 1 ? first : std::max(first + chunks - 1, last + 1);
    // binary16: the trees and the additions in binary32 (`deepest` of
    // them), and every addition of a chunk sum (the first's too, to +0)
    // rounded to binary16 once more: at most `chunks` binary16 roundings.
    if constexpr (F::format == number_format::fp16) return {chunks, deepest};
    return {deepest, 0};
}

#define SUMERR_NUMPY_SUM(FORMAT, MODE) \
    template class basic_numpy_sum<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_ARITHMETIC(SUMERR_NUMPY_SUM)
#undef SUMERR_NUMPY_SUM
