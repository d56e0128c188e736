// The bits of the binary32, binary64 and binary128 interchange formats (and
// of binary16's encodings): a
// value taken apart into its class, its sign and its magnitude as an integer
// times a power of two, and the few values built back from bits. The one place
// that knows how the formats lay out their bits; decoded without the run-time
// library, so binary128 needs nothing else.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/arithmetic.h"

// The layout of a format: `bits` holds an encoding right-aligned; the sign
// bit stands above the exponent bits, which stand above the fraction bits.
template <class T>
struct binary_format;

template <>
struct binary_format<binary32> {
    using bits = std::uint32_t;
    static constexpr int fraction_bits = 23;
    static constexpr int exponent_bits = 8;
};

template <>
struct binary_format<double> {
    using bits = std::uint64_t;
    static constexpr int fraction_bits = 52;
    static constexpr int exponent_bits = 11;
};

template <>
struct binary_format<binary128> {
    using bits = unsigned __int128;
    static constexpr int fraction_bits = 112;
    static constexpr int exponent_bits = 15;
};

// binary16 has no arithmetic type here: its encodings (as a .npy file holds
// them) are taken apart by their bits alone, with decompose_bits.
struct binary16_encoding {};

template <>
struct binary_format<binary16_encoding> {
    using bits = std::uint16_t;
    static constexpr int fraction_bits = 10;
    static constexpr int exponent_bits = 5;
};

template <class T>
using bits_of_t = typename binary_format<T>::bits;

template <class T>
inline bits_of_t<T> bits_of(T x) {
    static_assert(sizeof(bits_of_t<T>) == sizeof(T));
    bits_of_t<T> b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

template <class T>
inline T from_bits(bits_of_t<T> b) {
    T x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// The masks and constants of a format, derived from its two widths.
template <class T>
struct binary_layout {
    using bits = bits_of_t<T>;
    static constexpr int fraction_bits = binary_format<T>::fraction_bits;
    static constexpr int max_biased = (1 << binary_format<T>::exponent_bits) - 1;
    static constexpr int bias = max_biased / 2;
    // the exponent of the last significand bit of the smallest normal numbers,
    // and of every subnormal number
    static constexpr int min_exponent = 1 - bias - fraction_bits;
    static constexpr bits fraction_mask = static_cast<bits>((bits{1} << fraction_bits) - 1);
    // the sign bit's place, above the exponent bits
    static constexpr int sign_shift = fraction_bits + binary_format<T>::exponent_bits;
    static constexpr bits sign_bit = static_cast<bits>(bits{1} << sign_shift);
    // the leading bit of a normal number's significand, which the encoding leaves out
    static constexpr bits hidden_bit = static_cast<bits>(bits{1} << fraction_bits);
};

// THE INTEGER FRAME
//
// A normal number v of a format of precision p (p - 1 fraction bits), with
// 2^e <= |v| < 2^(e+1), is V * 2^(e - p + 1) for an integer V, its
// significand, with low <= |V| <= high: 2^(p-1) <= |V| < 2^p. The numbers of
// the format in [2^e, 2^(e+1)] are exactly the multiples of 2^(e - p + 1)
// there, both ends included. The shortcuts that take many additions at once
// hold a sum as its V and count in these integers.
template <class T>
struct integer_frame {
    using integer = std::make_signed_t<bits_of_t<T>>;
    static constexpr integer low = integer{1} << binary_format<T>::fraction_bits;  // 2^(p-1)
    static constexpr integer high = 2 * low - 1;                                     // 2^p - 1
};
using binary32_frame = integer_frame<binary32>;

enum class value_class { zero, finite, infinite, nan };

// For zero and finite values |x| = significand * 2^exponent exactly (the
// significand of a zero is 0, of a finite value above 0); for an infinity or
// a NaN the significand is the fraction field and the exponent 0.
template <class Bits>
struct binary_parts {
    value_class kind;
    bool negative;  // the sign bit, for every class
    Bits significand;
    int exponent;
};

template <class T>
inline binary_parts<bits_of_t<T>> decompose_bits(bits_of_t<T> b) {
    using layout = binary_layout<T>;
    using bits = typename layout::bits;
    const bits fraction = b & layout::fraction_mask;
    const int biased = static_cast<int>((b >> layout::fraction_bits) & static_cast<bits>(layout::max_biased));
    const bool negative = (b & layout::sign_bit) != 0;
    if (biased == layout::max_biased) {
        return {fraction == 0 ? value_class::infinite : value_class::nan, negative, fraction, 0};
    }
    if (biased == 0) {
        // zero, or a subnormal number: no hidden bit
        return {fraction == 0 ? value_class::zero : value_class::finite, negative, fraction, layout::min_exponent};
    }
    return {value_class::finite, negative, static_cast<bits>(fraction | layout::hidden_bit),
            layout::min_exponent + biased - 1};
}

template <class T>
inline binary_parts<bits_of_t<T>> decompose(T x) {
    return decompose_bits<T>(bits_of(x));
}

// 2^k, for k within the format's normal range.
template <class T>
inline T power_of_two(int k) {
    using layout = binary_layout<T>;
    return from_bits<T>(static_cast<bits_of_t<T>>(layout::bias + k) << layout::fraction_bits);
}

// The quiet NaN with an all-zero payload, of either sign.
template <class T>
inline T quiet_nan(bool negative) {
    using layout = binary_layout<T>;
    using bits = typename layout::bits;
    const bits exponent_ones = static_cast<bits>(layout::max_biased) << layout::fraction_bits;
    const bits quiet = bits{1} << (layout::fraction_bits - 1);
    return from_bits<T>(exponent_ones | quiet | (negative ? layout::sign_bit : bits{0}));
}

// x with its sign bit set when `negative`: for a magnitude, its negation
// without a branch.
template <class T>
inline T with_sign(T magnitude, bool negative) {
    using layout = binary_layout<T>;
    return from_bits<T>(bits_of(magnitude) | (negative ? layout::sign_bit : bits_of_t<T>{0}));
}
