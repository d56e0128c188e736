// A small multi-word natural number: just the operations that exact decimal
// rounding of binary32 and binary128 values needs (scaling by powers of 2 and
// 5, division by a power of 5 with a sticky remainder, bit inspection and the
// decimal digits). Values up to a few tens of thousands of bits: the largest
// is a binary128 significand times 2^16383 or times 5^4970 or so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class big_natural {
public:
    big_natural() = default;
    explicit big_natural(unsigned __int128 value);

    bool is_zero() const { return size_ == 0; }

    // this = this * factor
    void multiply(std::uint32_t factor);
    // this = this * 5^count, count >= 0
    void multiply_by_power_of_5(int count);
    // this = this * 2^count, count >= 0
    void shift_left(int count);
    // this = floor(this / 2^count), count >= 0
    void shift_right(int count);
    // this = floor(this / divisor), divisor > 0; returns the remainder
    std::uint32_t divide(std::uint32_t divisor);
    // this = floor(this / 5^count), count >= 0; true when the remainder was
    // not zero (the quotient is then below the exact value)
    bool divide_by_power_of_5(int count);
    // this = this + 1
    void increment();

    // bit `index` (0 = least significant), index >= 0
    bool bit(int index) const;
    // true when any of the bits 0 .. index-1 is set
    bool any_bit_below(int index) const;

    // the decimal digits, most significant first, without leading zeros;
    // "0" for zero
    std::string to_decimal() const;

    friend int compare(const big_natural& a, const big_natural& b);

private:
    std::uint32_t* words() { return heap_.empty() ? inline_.data() : heap_.data(); }
    const std::uint32_t* words() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    // new words above the old ones are zero
    void resize(std::size_t size);
    void trim();

    // Every binary32 value and most binary128 values stay within the inline
    // words; the far ends of the binary128 range go to the heap.
    static constexpr std::size_t inline_words = 40;
    std::array<std::uint32_t, inline_words> inline_;  // beyond size_ not initialised
    std::vector<std::uint32_t> heap_;  // used instead of inline_ once that is too small
    std::size_t size_ = 0;             // words in use, least significant first, the top one nonzero
};

// -1, 0 or +1 as a is below, equal to or above b
int compare(const big_natural& a, const big_natural& b);
