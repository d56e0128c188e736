// Fixed-width integers of 64-bit limbs, least significant first, for the
// exact sums: two's complement where a sign is kept in the top bit.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

template <std::size_t N>
using wide_integer = std::array<std::uint64_t, N>;

// x = -x (two's complement), or x = 2^(64 N) - x for a magnitude.
template <std::size_t N>
inline void negate(wide_integer<N>& x) {
    unsigned __int128 carry = 1;
    for (std::uint64_t& limb : x) {
        carry += static_cast<std::uint64_t>(~limb);
        limb = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
}

// total += value * 2^shift, two's complement, for shift >= 0; bits beyond the
// top limb are dropped (modulo 2^(64 N)).
template <std::size_t N>
inline void add_shifted(wide_integer<N>& total, std::int64_t value, int shift) {
    const std::size_t at = static_cast<std::size_t>(shift / 64);
    const int bit = shift % 64;
    // |value| < 2^63 and bit < 64: the shifted value fits 127 bits and a sign.
    const auto v = static_cast<unsigned __int128>(static_cast<__int128>(value)) << bit;
    const std::uint64_t extension = value < 0 ? ~std::uint64_t{0} : 0;
    unsigned __int128 carry = 0;
    for (std::size_t k = at; k < N; ++k) {
        std::uint64_t part = extension;
        if (k == at) part = static_cast<std::uint64_t>(v);
        if (k == at + 1) part = static_cast<std::uint64_t>(v >> 64);
        carry += static_cast<unsigned __int128>(total[k]) + part;
        total[k] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
}

// x * 2^shift in N limbs, for shift >= 0; bits beyond the top limb are
// dropped (modulo 2^(64 N)).
template <std::size_t N, std::size_t M>
inline wide_integer<N> shifted_left(const wide_integer<M>& x, int shift) {
    wide_integer<N> out{};
    const std::size_t at = static_cast<std::size_t>(shift / 64);
    const int bit = shift % 64;
    for (std::size_t k = 0; k < M && k + at < N; ++k) {
        out[k + at] |= x[k] << bit;
        if (bit != 0 && k + at + 1 < N) out[k + at + 1] = x[k] >> (64 - bit);
    }
    return out;
}

// a += b, modulo 2^(64 N).
template <std::size_t N>
inline void add(wide_integer<N>& a, const wide_integer<N>& b) {
    unsigned __int128 carry = 0;
    for (std::size_t k = 0; k < N; ++k) {
        carry += static_cast<unsigned __int128>(a[k]) + b[k];
        a[k] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
}

// -1, 0 or +1 as the magnitude a is below, equal to or above b.
template <std::size_t N>
inline int compare_magnitudes(const wide_integer<N>& a, const wide_integer<N>& b) {
    for (std::size_t k = N; k-- > 0;) {
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    }
    return 0;
}

// a -= b, modulo 2^(64 N) (for magnitudes a >= b: the difference itself).
template <std::size_t N>
inline void subtract(wide_integer<N>& a, const wide_integer<N>& b) {
    std::uint64_t borrow = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const unsigned __int128 taken = static_cast<unsigned __int128>(b[k]) + borrow;
        borrow = static_cast<unsigned __int128>(a[k]) < taken ? 1 : 0;
        a[k] = static_cast<std::uint64_t>(static_cast<unsigned __int128>(a[k]) - taken);
    }
}

// The number of significant bits of a magnitude (0 for zero).
template <std::size_t N>
inline int bit_width(const wide_integer<N>& x) {
    for (std::size_t k = N; k-- > 0;) {
        if (x[k] != 0) return 64 * static_cast<int>(k) + static_cast<int>(std::bit_width(x[k]));
    }
    return 0;
}

// a * b of magnitudes, modulo 2^(64 N): the product itself when
// bit_width(a) + bit_width(b) <= 64 N. Each step adds a limb product below
// (2^64 - 1)^2 and two limbs below 2^64 to 128 bits: at most 2^128 - 1.
template <std::size_t N>
inline wide_integer<N> product(const wide_integer<N>& a, const wide_integer<N>& b) {
    wide_integer<N> out{};
    const auto used = [](const wide_integer<N>& x) { return static_cast<std::size_t>(bit_width(x) + 63) / 64; };
    const std::size_t la = used(a), lb = used(b);
    for (std::size_t i = 0; i < la; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < lb && i + j < N; ++j) {
            const unsigned __int128 t =
                static_cast<unsigned __int128>(a[i]) * b[j] + out[i + j] + carry;
            out[i + j] = static_cast<std::uint64_t>(t);
            carry = static_cast<std::uint64_t>(t >> 64);
        }
        if (i + lb < N) out[i + lb] = carry;
    }
    return out;
}
