// The fuzz targets' reading of their input: bytes, words and binary32
// values built from them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/arithmetic.h"
#include "base/binary_parts.h"

// The input read front to back; past its end every byte reads as 0.
struct input_bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool empty() const { return at >= size; }
    std::uint32_t byte() { return at < size ? data[at++] : 0u; }
    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w = w << 8 | byte();
        return w;
    }
};

// +-(2^23 + m) 2^(e - 23), m from the low 23 bits with the lowest `cleared`
// of them cleared, the sign from the top bit.
inline binary32 value_with_exponent(std::uint32_t w, int e, int cleared = 0) {
    using layout = binary_layout<binary32>;
    const std::uint32_t m = w & layout::fraction_mask & ~((std::uint32_t{1} << cleared) - 1);
    const binary32 v = std::ldexp(static_cast<binary32>(m | layout::hidden_bit), e - layout::fraction_bits);
    return (w & layout::sign_bit) != 0 ? -v : v;
}
