// A multi-word natural number: the operations of the exact conversions both
// ways. Reading a decimal value builds it from its digits (multiply_add) and
// compares it with the halfway points between binary64 numbers (powers of 5
// and 2, compare); printing a binary value scales it by powers of 2 and 5,
// divides by powers of 5 with a sticky remainder, inspects its bits and gives
// its decimal digits.
//
// Size: the inline limbs hold 4096 bits. Reading a decimal value stays below
// 2700 bits (decimal_to_binary.cc shows why), so it never allocates. Printing
// at the decimal position q needs about 113 + 2.33 |q| bits, and for a large
// value v about 0.7 log2(v): in the fields in use a little over 300 bits for
// every binary32 value and every exact sum of binary32 terms. Only binary128
// values beyond about 10^1600 or below 10^-1600 go to the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class big_natural {
public:
    big_natural() = default;
    explicit big_natural(unsigned __int128 value);
    // Copies only the limbs in use.
    big_natural(const big_natural& other) : size_(other.size_) {
        const std::uint64_t* from = other.limbs();
        if (size_ <= inline_limbs) {
            std::memcpy(inline_, from, size_ * sizeof(std::uint64_t));
        } else {
            heap_.assign(from, from + size_);
        }
    }
    big_natural& operator=(const big_natural& other) = delete;

    bool is_zero() const { return size_ == 0; }

    // this = this * factor + addend, factor > 0
    void multiply_add(std::uint64_t factor, std::uint64_t addend);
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
    std::uint64_t* limbs() { return heap_.empty() ? inline_ : heap_.data(); }
    const std::uint64_t* limbs() const { return heap_.empty() ? inline_ : heap_.data(); }
    // Room for `size` limbs, on the heap once the inline ones are too few;
    // the limbs from size_ on are not set.
    std::uint64_t* room_for(std::size_t size) {
        if (size <= inline_limbs && heap_.empty()) return inline_;
        return heap_room_for(size);
    }
    std::uint64_t* heap_room_for(std::size_t size);
    void push(std::uint64_t limb);
    void trim();

    static constexpr std::size_t inline_limbs = 64;
    std::uint64_t inline_[inline_limbs];  // beyond size_ not initialised
    std::vector<std::uint64_t> heap_;     // used instead of inline_ once that is too small
    std::size_t size_ = 0;                // limbs in use, least significant first, the top one nonzero
};

// -1, 0 or +1 as a is below, equal to or above b
int compare(const big_natural& a, const big_natural& b);
