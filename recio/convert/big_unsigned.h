// A fixed-capacity unsigned big integer: just the operations the exact
// decimal comparison needs (build from digits, multiply by powers of five,
// shift, compare). No allocation; the capacity covers the largest operand the
// conversion can form (about 2800 bits, see decimal_to_binary.cc).
#pragma once

#include <cstdint>

class big_unsigned {
public:
    static constexpr int capacity = 96;  // limbs of 64 bits: 6144 bits

    explicit big_unsigned(std::uint64_t v = 0) { set(v); }

    void set(std::uint64_t v) {
        limb_[0] = v;
        size_ = v != 0 ? 1 : 0;
    }

    // this = this * m + a
    void multiply_add(std::uint64_t m, std::uint64_t a) {
        unsigned __int128 carry = a;
        for (int i = 0; i < size_; ++i) {
            unsigned __int128 t = static_cast<unsigned __int128>(limb_[i]) * m + carry;
            limb_[i] = static_cast<std::uint64_t>(t);
            carry = t >> 64;
        }
        if (carry != 0) push(static_cast<std::uint64_t>(carry));
    }

    // this = this * 5^k
    void multiply_pow5(int k) {
        constexpr std::uint64_t pow5_27 = 7450580596923828125ULL;  // largest power of 5 below 2^64
        for (; k >= 27; k -= 27) multiply_add(pow5_27, 0);
        std::uint64_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        if (rest != 1) multiply_add(rest, 0);
    }

    // this = this * 2^bits
    void shift_left(int bits) {
        if (size_ == 0 || bits == 0) return;
        const int words = bits / 64;
        const int rem = bits % 64;
        check_capacity(words + 1);
        std::uint64_t top = rem != 0 ? limb_[size_ - 1] >> (64 - rem) : 0;
        for (int i = size_ - 1; i >= 0; --i) {
            std::uint64_t hi = limb_[i] << rem;
            std::uint64_t lo = (rem != 0 && i > 0) ? limb_[i - 1] >> (64 - rem) : 0;
            limb_[i + words] = hi | lo;
        }
        for (int i = 0; i < words; ++i) limb_[i] = 0;
        size_ += words;
        if (top != 0) push(top);
    }

    friend int compare(const big_unsigned& a, const big_unsigned& b) {
        if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    void push(std::uint64_t v) {
        check_capacity(1);
        limb_[size_++] = v;
    }
    // Exceeding the capacity is a fault of the caller's bounds: stop at once
    // rather than write past the array.
    void check_capacity(int extra = 0) const {
        if (size_ + extra > capacity) __builtin_trap();
    }

    std::uint64_t limb_[capacity];
    int size_ = 0;
};
