#include "recio/convert/big_natural.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int word_bits = 32;
// The largest powers of 5 and 10 that fit one word: scaling and division go a
// word-sized step at a time.
constexpr std::uint32_t five_to_13 = 1220703125u;
constexpr int five_step = 13;
constexpr std::uint32_t ten_to_9 = 1000000000u;
constexpr int ten_step = 9;

std::uint32_t power_of_5(int count) {
    std::uint32_t p = 1;
    for (int i = 0; i < count; ++i) p *= 5;
    return p;
}

}  // namespace

big_natural::big_natural(unsigned __int128 value) {
    for (; value != 0; value >>= word_bits) inline_[size_++] = static_cast<std::uint32_t>(value);
}

void big_natural::resize(std::size_t size) {
    if (size > inline_words || !heap_.empty()) {
        if (heap_.empty()) heap_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_));
        if (heap_.size() < size) heap_.resize(size);
    }
    if (size > size_) std::fill(words() + size_, words() + size, 0u);
    size_ = size;
}

void big_natural::trim() {
    const std::uint32_t* w = words();
    while (size_ > 0 && w[size_ - 1] == 0) --size_;
}

void big_natural::multiply(std::uint32_t factor) {
    std::uint32_t* w = words();
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        const std::uint64_t p = std::uint64_t{w[i]} * factor + carry;
        w[i] = static_cast<std::uint32_t>(p);
        carry = p >> word_bits;
    }
    if (carry != 0) {
        resize(size_ + 1);
        words()[size_ - 1] = static_cast<std::uint32_t>(carry);
    }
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
    const std::size_t old_size = size_;
    resize(size_ + whole + 1);
    std::uint32_t* w = words();
    // from the top down, so that no word is overwritten before it is read
    for (std::size_t i = old_size + 1; i-- > 0;) {
        const std::uint32_t high = i < old_size ? w[i] : 0u;
        const std::uint32_t low = i > 0 ? w[i - 1] : 0u;
        w[i + whole] = part == 0 ? high : (high << part) | (low >> (word_bits - part));
    }
    std::fill(w, w + whole, 0u);
    trim();
}

void big_natural::shift_right(int count) {
    const std::size_t whole = static_cast<std::size_t>(count / word_bits);
    const int part = count % word_bits;
    if (whole >= size_) {
        size_ = 0;
        return;
    }
    std::uint32_t* w = words();
    const std::size_t new_size = size_ - whole;
    for (std::size_t i = 0; i < new_size; ++i) {
        const std::uint32_t low = w[i + whole];
        const std::uint32_t high = i + whole + 1 < size_ ? w[i + whole + 1] : 0u;
        w[i] = part == 0 ? low : (low >> part) | (high << (word_bits - part));
    }
    size_ = new_size;
    trim();
}

std::uint32_t big_natural::divide(std::uint32_t divisor) {
    std::uint32_t* w = words();
    std::uint64_t remainder = 0;
    for (std::size_t i = size_; i-- > 0;) {
        const std::uint64_t current = (remainder << word_bits) | w[i];
        w[i] = static_cast<std::uint32_t>(current / divisor);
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
    std::uint32_t* w = words();
    for (std::size_t i = 0; i < size_; ++i) {
        if (++w[i] != 0) return;
    }
    resize(size_ + 1);
    words()[size_ - 1] = 1u;
}

bool big_natural::bit(int index) const {
    const std::size_t word = static_cast<std::size_t>(index / word_bits);
    return word < size_ && ((words()[word] >> (index % word_bits)) & 1u) != 0;
}

bool big_natural::any_bit_below(int index) const {
    const std::uint32_t* w = words();
    const std::size_t whole = std::min(static_cast<std::size_t>(index / word_bits), size_);
    for (std::size_t i = 0; i < whole; ++i) {
        if (w[i] != 0) return true;
    }
    const int part = index % word_bits;
    return part != 0 && whole < size_ && (w[whole] & ((1u << part) - 1u)) != 0;
}

std::string big_natural::to_decimal() const {
    char buffer[24];
    if (size_ <= 2) {
        // the common case: the digits of a field fit 64 bits
        const std::uint64_t low = size_ > 0 ? words()[0] : 0u;
        const std::uint64_t value = size_ > 1 ? (std::uint64_t{words()[1]} << word_bits) | low : low;
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, end);
    }
    big_natural rest = *this;
    std::string reversed;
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
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    const std::uint32_t* aw = a.words();
    const std::uint32_t* bw = b.words();
    for (std::size_t i = a.size_; i-- > 0;) {
        if (aw[i] != bw[i]) return aw[i] < bw[i] ? -1 : 1;
    }
    return 0;
}
