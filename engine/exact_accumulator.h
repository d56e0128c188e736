// The exact sum of binary32 terms anywhere in the binary32 range, for any
// count: an integer accumulator, never a rounded one.
#pragma once

#include <array>
#include <cstdint>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "base/prefetch.h"
#include "engine/exact_fixed_sum.h"
#include "engine/wide_integer.h"

// Terms are added in any number of calls; the order never matters, as no
// step rounds.
class exact_accumulator {
public:
    void add(const binary32* terms, std::int64_t n);
    // The same, calling beside(terms[j], j) for every j in order in the same
    // loop: work of another kind (a floating-point chain that waits on its
    // additions) overlaps with the integer work of the bins there.
    template <class Beside>
    void add_beside(const binary32* terms, std::int64_t n, Beside&& beside) {
        for (std::int64_t done = 0; done < n;) {
            const std::int64_t part = n - done < chunk_terms ? n - done : chunk_terms;
            add_chunk(terms + done, part, [&](binary32 v, std::int64_t j) { beside(v, done + j); });
            fold_bins();
            done += part;
        }
    }
    // False once an infinity or a NaN was added: the exact sum then is not a
    // number of the fixed point, and value() means nothing.
    bool finite() const { return !special_; }
    // Every term added is -0 (true before the first term).
    bool all_negative_zero() const { return not_negative_zero_ == 0; }
    exact_fixed_sum value() const;

private:
    using layout = binary_layout<binary32>;
    // At most chunk_terms terms between two foldings of the bins.
    static constexpr std::int64_t chunk_terms = std::int64_t{1} << 32;

    // Every addition here is exact: exact_accumulator.cc says why.
    template <class Beside>
    void add_chunk(const binary32* terms, std::int64_t n, Beside&& beside) {
        bool special = false;
        std::uint32_t not_negative_zero = 0;
        const auto take = [&](int table, binary32 v) {
            const std::uint32_t b = bits_of(v);
            const std::uint32_t e = (b >> layout::fraction_bits) & layout::max_biased;
            const std::int64_t m = (b & layout::fraction_mask) | (static_cast<std::uint32_t>(e != 0) << layout::fraction_bits);
            const std::int64_t s = -static_cast<std::int64_t>(b >> layout::sign_shift);  // 0 or -1
            bins_[table][e] += (m ^ s) - s;
            special = special || e == layout::max_biased;
            not_negative_zero |= b ^ layout::sign_bit;
        };
        std::int64_t j = 0;
        for (; j + tables <= n; j += tables) {
            prefetch_ahead(terms + j);
            for (int t = 0; t < tables; ++t) {
                take(t, terms[j + t]);
                beside(terms[j + t], j + t);
            }
        }
        for (; j < n; ++j) {
            take(0, terms[j]);
            beside(terms[j], j);
        }
        special_ = special_ || special;
        not_negative_zero_ |= not_negative_zero;
    }
    void fold_bins();

    // Four tables of bins by biased exponent, used in turn, so that terms of
    // one exponent in a row do not wait on each other's stores.
    static constexpr int tables = 4;
    std::array<std::array<std::int64_t, layout::max_biased + 1>, tables> bins_{};
    // The folded bins: a two's complement integer count of 2^-149.
    wide_integer<exact_fixed_sum::limb_count> total_{};
    bool special_ = false;
    std::uint32_t not_negative_zero_ = 0;
};
