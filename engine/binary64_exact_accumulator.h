// The exact sum of binary64 terms anywhere in the binary64 range (and so of
// binary32's and the 16-bit formats' terms, all binary64 numbers), for any
// count below 2^62: an integer accumulator, never a rounded one.
#pragma once

#include <array>
#include <cstdint>

#include "base/binary_parts.h"
#include "engine/exact_fixed_sum.h"
#include "engine/wide_integer.h"

// WHY THE ACCUMULATOR IS EXACT
//
// A binary64 encoding with sign s, biased exponent E (0..2046) and fraction f
// (52 bits) is, when finite, (-1)^s * m * 2^(max(E, 1) - 1075) with the
// integer m = f + 2^52 for E >= 1 and m = f for E = 0 (subnormals and zeros
// share the unit of E = 1). So every finite term is an integer count of
// 2^-1074, and its count is (-1)^s * m * 2^(max(E, 1) - 1).
//
// Bins. Terms of one E are added as signed integers m in the bin of E, a
// 128-bit integer: |m| < 2^53, so up to 2^62 terms keep every bin below 2^115
// in magnitude, far from 2^127; the additions are exact. A term added k times
// at once adds k m (|k m| < 2^115 for k < 2^62) and counts as k terms.
//
// Folding. Reading the sum adds every bin b of exponent E, as b * 2^(max(E,1)
// - 1), into the two's complement total of binary64_fixed_sum's 34 limbs:
// the bin in two pieces below 2^62 and 2^53 (b = high 2^62 + low, low the
// bin's bits 0..61 and high its arithmetic shift), shifts and integer
// additions, all exact. The total's magnitude stays below 2^2160
// (exact_fixed_sum.h), far from 2^2175, so it never overflows and its sign
// bit is right.
//
// Infinities and NaNs (E = 2047) are only flagged: such a sum is no number of
// the fixed point.
class binary64_exact_accumulator {
public:
    void add(double x) { add_repeated(x, 1); }
    // x added `count` times (0 <= count < 2^62), in one step.
    void add_repeated(double x, std::int64_t count) {
        const std::uint64_t b = bits_of(x);
        const auto e = static_cast<std::uint32_t>((b >> layout::fraction_bits) & layout::max_biased);
        const __int128 m = static_cast<std::int64_t>((b & layout::fraction_mask) | (std::uint64_t{e != 0} << layout::fraction_bits));
        const __int128 s = -static_cast<__int128>(b >> layout::sign_shift);  // 0 or -1
        bins_[e] += ((m ^ s) - s) * count;
        special_ = special_ || (e == layout::max_biased && count != 0);
        not_negative_zero_ |= count != 0 ? b ^ layout::sign_bit : 0;
    }
    // False once an infinity or a NaN was added: the exact sum then is not a
    // number of the fixed point, and value() means nothing.
    bool finite() const { return !special_; }
    // Every term added is -0 (true before the first term).
    bool all_negative_zero() const { return not_negative_zero_ == 0; }
    // The exact sum of the terms added so far (more may follow).
    binary64_fixed_sum value() const;

private:
    using layout = binary_layout<double>;
    std::array<__int128, layout::max_biased + 1> bins_{};
    bool special_ = false;
    std::uint64_t not_negative_zero_ = 0;
};
