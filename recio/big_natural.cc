/*
 * Arithmetic on natural numbers of any length, held in `words_` as 32-bit words, least significant
 * first. Zero is the empty vector and the top word is otherwise nonzero; `is_zero` tests and
 * `compare` depend on this, so operations that can clear the top word end in `trim`. Scaling by
 * powers of 5 and 2 changes the number in place, division reports what it dropped, and the bit
 * queries let a caller judge a discarded part before shifting it out. `to_decimal` works on a
 * copy, because its repeated division uses the number up.
 */
#include "recio/big_natural.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int word_bits = 32;
// The largest powers of 5 and 10 that fit one word: scaling and division go a
// word-sized step at a time.
constexpr std::uint32_t five_to_13 = 1220703125u;
constexpr int five_step = 13;
constexpr std::uint32_t ten_to_9 = 1000000000u;
constexpr int ten_step = 9;

// Callers pass at most 12, the remainder after whole steps of 13; 5^14 would already wrap in 32
// bits.
std::uint32_t power_of_5(int count) {
    std::uint32_t p = 1;
    for (int i = 0; i < count; ++i) p *= 5;
    return p;
}

}  // namespace

big_natural::big_natural(unsigned __int128 value) {
    while (value != 0) {
        words_.push_back(static_cast<std::uint32_t>(value));
        value >>= word_bits;
    }
}

void big_natural::trim() {
    while (!words_.empty() && words_.back() == 0) words_.pop_back();
}

void big_natural::multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& w : words_) {
        // Cannot overflow: (2^32 - 1)^2 plus a carry below 2^32 stays under 2^64.
        const std::uint64_t p = std::uint64_t{w} * factor + carry;
        w = static_cast<std::uint32_t>(p);
        carry = p >> word_bits;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
    // Needed for factor 0, which leaves only zero words.
    trim();
}

void big_natural::multiply_by_power_of_5(int count) {
    for (; count >= five_step; count -= five_step) multiply(five_to_13);
    if (count > 0) multiply(power_of_5(count));
}

void big_natural::shift_left(int count) {
    if (is_zero() || count == 0) return;
    const std::size_t whole = static_cast<std::size_t>(count / word_bits);
    const int part = count % word_bits;
    // A shift by `word_bits - part` would be undefined for part 0. A count of 40 moves bits by 8
    // here, then inserts one zero word below.
    if (part != 0) {
        std::uint32_t carry = 0;
        for (std::uint32_t& w : words_) {
            const std::uint32_t next = w >> (word_bits - part);
            w = (w << part) | carry;
            carry = next;
        }
        if (carry != 0) words_.push_back(carry);
    }
    words_.insert(words_.begin(), whole, 0u);
}

void big_natural::shift_right(int count) {
    const std::size_t whole = static_cast<std::size_t>(count / word_bits);
    const int part = count % word_bits;
    if (whole >= words_.size()) {
        words_.clear();
        return;
    }
    words_.erase(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(whole));
    if (part != 0) {
        for (std::size_t i = 0; i < words_.size(); ++i) {
            // Word i + 1 is still unshifted here, which is why the loop runs upwards.
            const std::uint32_t high = i + 1 < words_.size() ? words_[i + 1] << (word_bits - part) : 0u;
            words_[i] = (words_[i] >> part) | high;
        }
    }
    trim();
}

std::uint32_t big_natural::divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = words_.size(); i-- > 0;) {
        // The remainder is below the divisor, so the quotient of this step fits one word.
        const std::uint64_t current = (remainder << word_bits) | words_[i];
        words_[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
}

// floor(floor(a / p) / q) == floor(a / (p q)), and the whole remainder is zero
// exactly when every partial one is, so the power goes a word at a time.
bool big_natural::divide_by_power_of_5(int count) {
    bool inexact = false;
    for (; count >= five_step; count -= five_step) inexact |= divide(five_to_13) != 0;
    if (count > 0) inexact |= divide(power_of_5(count)) != 0;
    return inexact;
}

void big_natural::increment() {
    for (std::uint32_t& w : words_) {
        if (++w != 0) return;
    }
    // Reached when every word wrapped to 0, or for zero itself, which has no words: 2^32 - 1
    // becomes the words 0, 1.
    words_.push_back(1u);
}

bool big_natural::bit(int index) const {
    const std::size_t word = static_cast<std::size_t>(index / word_bits);
    return word < words_.size() && ((words_[word] >> (index % word_bits)) & 1u) != 0;
}

bool big_natural::any_bit_below(int index) const {
    // Index 40 checks all of word 0, then the low 8 bits of word 1; the clamp keeps an index past
    // the top in range.
    const std::size_t whole = std::min(static_cast<std::size_t>(index / word_bits), words_.size());
    for (std::size_t i = 0; i < whole; ++i) {
        if (words_[i] != 0) return true;
    }
    const int part = index % word_bits;
    return part != 0 && whole < words_.size() && (words_[whole] & ((1u << part) - 1u)) != 0;
}

std::string big_natural::to_decimal() const {
    if (is_zero()) return "0";
    big_natural rest = *this;
    std::string reversed;
    // 12000000034 gives chunk 34, padded to nine digits because 12 remains, then chunk 12, which
    // stops after two.
    while (!rest.is_zero()) {
        std::uint32_t chunk = rest.divide(ten_to_9);
        // a full chunk of nine digits, except the most significant one
        for (int i = 0; i < ten_step && (chunk != 0 || !rest.is_zero()); ++i) {
            reversed.push_back(static_cast<char>('0' + chunk % 10));
            chunk /= 10;
        }
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

int compare(const big_natural& a, const big_natural& b) {
    // Without leading zero words, the longer number is the larger.
    if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size() ? -1 : 1;
    for (std::size_t i = a.words_.size(); i-- > 0;) {
        if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
    }
    return 0;
}
