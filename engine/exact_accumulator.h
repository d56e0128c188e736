// The exact sum of binary32 terms anywhere in the binary32 range, for any
// count: an integer accumulator, never a rounded one.
#pragma once

#include <array>
#include <cstdint>

#include "base/arithmetic.h"

// The exact sum of finite binary32 terms: an integer count of 2^-149 (the
// unit of the smallest subnormal binary32), as a sign and a magnitude of 64-bit
// limbs, least significant first. 384 bits hold any sum of up to 2^62 terms
// (each below 2^128 = 2^277 units): 62 + 277 = 339 bits.
struct exact_fixed_sum {
    static constexpr int unit_exponent = -149;
    static constexpr int limb_count = 6;
    bool negative = false;
    std::array<std::uint64_t, limb_count> magnitude{};

    bool is_zero() const;
    // The number of significant bits of the magnitude (0 for zero).
    int bit_width() const;
    bool bit(int k) const;
    // Bits [low, low + 128) of the magnitude, as an integer.
    unsigned __int128 bits_from(int low) const;
};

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
    std::array<std::uint64_t, exact_fixed_sum::limb_count> total_{};
    bool special_ = false;
    std::uint32_t not_negative_zero_ = 0;
};

// The exact sum rounded once to binary128, to nearest, ties to even. A zero
// sum is -0 only when `all_negative_zero`.
binary128 rounded_to_binary128(const exact_fixed_sum& sum, bool all_negative_zero);
