// The fuzz targets' reading of their input: bytes, words and values of any
// of the companion's formats built from them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "compare/formats/format_encoding.h"
#include "compare/methods/format_arithmetic.h"

// The input read front to back; past its end every byte reads as 0.
struct input_bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool empty() const { return at >= size; }
    std::uint32_t byte() { return at < size ? data[at++] : 0u; }
    // The next n bytes (n <= 8), the first the most significant.
    std::uint64_t bytes(int n) {
        std::uint64_t w = 0;
        for (int k = 0; k < n; ++k) w = w << 8 | byte();
        return w;
    }
    std::uint32_t word() { return static_cast<std::uint32_t>(bytes(4)); }
    // As many bytes as an encoding of F's format has (whole bytes: tf32's
    // 19 bits in 3).
    template <class F>
    std::uint64_t encoding() {
        return bytes((F::policy.facts().storage_bits + 7) / 8);
    }
};

// The value of F's format whose encoding is the low bits of w (the
// narrower formats' NaNs as the held type's quiet NaN).
template <class F>
typename F::value value_of_encoding(std::uint64_t w) {
    using V = typename F::value;
    constexpr format_traits t = F::policy.facts();
    if constexpr (t.storage_bits == 8 * static_cast<int>(sizeof(V))) {
        return from_bits<V>(static_cast<bits_of_t<V>>(w));
    } else {
        // Exact: every value of the format is one of V.
        return static_cast<V>(decoded_value(t, w));
    }
}

// +-(2^(p-1) + m) 2^(e - p + 1) rounded to F, m from the low p - 1 bits of
// w with the lowest `cleared` of them cleared, the sign from the bit of the
// encoding's sign.
template <class F>
typename F::value value_with_exponent_in(std::uint64_t w, int e, int cleared = 0) {
    using V = typename F::value;
    constexpr format_traits t = F::policy.facts();
    constexpr int fraction_bits = t.fraction_bits();
    const std::uint64_t m = w & ((std::uint64_t{1} << fraction_bits) - 1) & ~((std::uint64_t{1} << cleared) - 1);
    const V v = F::round(std::ldexp(static_cast<V>(m | std::uint64_t{1} << fraction_bits), e - fraction_bits));
    return (w >> (t.storage_bits - 1) & 1) != 0 ? -v : v;
}

inline binary32 value_with_exponent(std::uint32_t w, int e, int cleared = 0) {
    return value_with_exponent_in<binary32_arithmetic>(w, e, cleared);
}

// An exponent from the bits of w above F's fraction: from `low` on, `span`
// binades, both cut to F's normal range (for binary32, low + the 7 bits
// there).
template <class F>
int exponent_from(std::uint64_t w, int low, int span) {
    constexpr format_traits t = F::policy.facts();
    const int from = std::max(low, t.min_exponent), to = std::min(low + span - 1, t.max_exponent);
    return from + static_cast<int>((w >> t.fraction_bits()) % static_cast<std::uint64_t>(to - from + 1));
}
