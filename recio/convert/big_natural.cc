#include "recio/convert/big_natural.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int limb_bits = 64;
// The largest powers of 5 that fit a limb (for multiplication) and half a
// limb (for division, which goes half a limb at a time in 64-bit arithmetic),
// and the largest power of 10 that fits half a limb (for the digits).
constexpr std::uint64_t five_to_27 = 7450580596923828125ULL;
constexpr int multiply_step = 27;
constexpr std::uint32_t five_to_13 = 1220703125u;
constexpr int divide_step = 13;
constexpr std::uint32_t ten_to_9 = 1000000000u;
constexpr int digits_step = 9;

std::uint64_t power_of_5(int count) {
    std::uint64_t p = 1;
    for (int i = 0; i < count; ++i) p *= 5;
    return p;
}

}  // namespace

big_natural::big_natural(unsigned __int128 value) {
    for (; value != 0; value >>= limb_bits) inline_[size_++] = static_cast<std::uint64_t>(value);
}

std::uint64_t* big_natural::heap_room_for(std::size_t size) {
    if (heap_.empty()) heap_.assign(inline_, inline_ + size_);
    if (heap_.size() < size) heap_.resize(std::max(size, 2 * heap_.size()));
    return heap_.data();
}

void big_natural::push(std::uint64_t limb) {
    room_for(size_ + 1)[size_] = limb;
    ++size_;
}

void big_natural::trim() {
    const std::uint64_t* w = limbs();
    while (size_ > 0 && w[size_ - 1] == 0) --size_;
}

// With factor > 0 the top limb stays nonzero: either the carry out of it is
// pushed, or the limb is at least the old one times the factor.
void big_natural::multiply_add(std::uint64_t factor, std::uint64_t addend) {
    std::uint64_t* w = limbs();
    unsigned __int128 carry = addend;
    for (std::size_t i = 0; i < size_; ++i) {
        const unsigned __int128 t = static_cast<unsigned __int128>(w[i]) * factor + carry;
        w[i] = static_cast<std::uint64_t>(t);
        carry = t >> limb_bits;
    }
    if (carry != 0) push(static_cast<std::uint64_t>(carry));
}

void big_natural::multiply_by_power_of_5(int count) {
    for (; count >= multiply_step; count -= multiply_step) multiply_add(five_to_27, 0);
    if (count > 0) multiply_add(power_of_5(count), 0);
}

void big_natural::shift_left(int count) {
    if (is_zero() || count == 0) return;
    const std::size_t whole = static_cast<std::size_t>(count / limb_bits);
    const int part = count % limb_bits;
    std::uint64_t* w = room_for(size_ + whole + 1);
    // from the top down, so that no limb is overwritten before it is read
    std::uint64_t top = 0;
    if (part == 0) {
        for (std::size_t i = size_; i-- > 0;) w[i + whole] = w[i];
    } else {
        top = w[size_ - 1] >> (limb_bits - part);
        for (std::size_t i = size_ - 1; i > 0; --i) w[i + whole] = (w[i] << part) | (w[i - 1] >> (limb_bits - part));
        w[whole] = w[0] << part;
    }
    std::fill(w, w + whole, std::uint64_t{0});
    size_ += whole;
    if (top != 0) w[size_++] = top;
}

void big_natural::shift_right(int count) {
    const std::size_t whole = static_cast<std::size_t>(count / limb_bits);
    const int part = count % limb_bits;
    if (whole >= size_) {
        size_ = 0;
        return;
    }
    std::uint64_t* w = limbs();
    const std::size_t new_size = size_ - whole;
    for (std::size_t i = 0; i < new_size; ++i) {
        const std::uint64_t low = w[i + whole];
        const std::uint64_t high = i + whole + 1 < size_ ? w[i + whole + 1] : 0u;
        w[i] = part == 0 ? low : (low >> part) | (high << (limb_bits - part));
    }
    size_ = new_size;
    trim();
}

// Half a limb at a time: the remainder is below the divisor, below 2^32, so
// remainder * 2^32 + half fits 64 bits, and so does each half's quotient.
std::uint32_t big_natural::divide(std::uint32_t divisor) {
    std::uint64_t* w = limbs();
    std::uint64_t remainder = 0;
    for (std::size_t i = size_; i-- > 0;) {
        const std::uint64_t high = (remainder << 32) | (w[i] >> 32);
        remainder = high % divisor;
        const std::uint64_t low = (remainder << 32) | (w[i] & 0xFFFFFFFFu);
        remainder = low % divisor;
        w[i] = ((high / divisor) << 32) | (low / divisor);
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
}

// floor(floor(a / p) / q) == floor(a / (p q)), and the whole remainder is zero
// exactly when every partial one is, so the power goes a step at a time.
bool big_natural::divide_by_power_of_5(int count) {
    bool inexact = false;
    for (; count >= divide_step; count -= divide_step) inexact |= divide(five_to_13) != 0;
    if (count > 0) inexact |= divide(static_cast<std::uint32_t>(power_of_5(count))) != 0;
    return inexact;
}

void big_natural::increment() {
    std::uint64_t* w = limbs();
    for (std::size_t i = 0; i < size_; ++i) {
        if (++w[i] != 0) return;
    }
    push(1);
}

bool big_natural::bit(int index) const {
    const std::size_t limb = static_cast<std::size_t>(index / limb_bits);
    return limb < size_ && ((limbs()[limb] >> (index % limb_bits)) & 1u) != 0;
}

bool big_natural::any_bit_below(int index) const {
    const std::uint64_t* w = limbs();
    const std::size_t whole = std::min(static_cast<std::size_t>(index / limb_bits), size_);
    for (std::size_t i = 0; i < whole; ++i) {
        if (w[i] != 0) return true;
    }
    const int part = index % limb_bits;
    return part != 0 && whole < size_ && (w[whole] & ((std::uint64_t{1} << part) - 1)) != 0;
}

std::string big_natural::to_decimal() const {
    if (size_ <= 1) {
        // the common case: the digits of a field fit one limb
        char buffer[20];  // 2^64 - 1 has 20 digits
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, size_ == 0 ? 0 : limbs()[0]);
        return std::string(buffer, end);
    }
    big_natural rest = *this;
    std::string reversed;
    while (!rest.is_zero()) {
        std::uint32_t chunk = rest.divide(ten_to_9);
        // a full chunk of nine digits, except the most significant one
        for (int i = 0; i < digits_step && (chunk != 0 || !rest.is_zero()); ++i) {
            reversed.push_back(static_cast<char>('0' + chunk % 10));
            chunk /= 10;
        }
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

int compare(const big_natural& a, const big_natural& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    const std::uint64_t* aw = a.limbs();
    const std::uint64_t* bw = b.limbs();
    for (std::size_t i = a.size_; i-- > 0;) {
        if (aw[i] != bw[i]) return aw[i] < bw[i] ? -1 : 1;
    }
    return 0;
}
