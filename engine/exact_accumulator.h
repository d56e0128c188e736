// The exact sum of binary32 terms anywhere in the binary32 range, for any
// count: an integer accumulator, never a rounded one.
#pragma once

#include <array>
#include <cstdint>

#include "base/arithmetic.h"
#include "engine/exact_fixed_sum.h"
#include "engine/wide_integer.h"

// Terms are added in any number of calls; the order never matters, as no
// step rounds.
class exact_accumulator {
public:
    void add(const binary32* terms, std::int64_t n);
    // False once an infinity or a NaN was added: the exact sum then is not a
    // number of the fixed point, and value() means nothing.
    bool finite() const { return !special_; }
    // Every term added is -0 (true before the first term).
    bool all_negative_zero() const { return not_negative_zero_ == 0; }
    exact_fixed_sum value() const;

private:
    void add_chunk(const binary32* terms, std::int64_t n);
    void fold_bins();

    // Four tables of bins by biased exponent, used in turn, so that terms of
    // one exponent in a row do not wait on each other's stores.
    static constexpr int tables = 4;
    std::array<std::array<std::int64_t, 256>, tables> bins_{};
    // The folded bins: a two's complement integer count of 2^-149.
    wide_integer<exact_fixed_sum::limb_count> total_{};
    bool special_ = false;
    std::uint32_t not_negative_zero_ = 0;
};
