// The runs of series terms from 2^24 on by the significand J of their common
// binary32(i) = J q (q = 2^p, 2^23 <= J < 2^24), and the term magnitude of a
// run as the integer Y(J): the grounds are in series_runs.cc and
// series_binades.cc.
#pragma once

#include <bit>
#include <cstdint>

#include "base/arithmetic.h"
#include "base/binary_parts.h"

namespace {

// The significands J of binary32 numbers: significand_low <= J < significand_end.
constexpr std::int32_t significand_low = binary32_frame::low;
constexpr std::int32_t significand_end = binary32_frame::high + 1;

// Y(J): 1 / J rounded to binary32, times 2^47, an integer in [2^23, 2^24];
// the run's term magnitude is Y(J) 2^-47 / q.
inline std::int32_t scaled_inverse(std::int32_t j) {
    return static_cast<std::int32_t>((1.0f / static_cast<binary32>(j)) * 0x1p47f);
}

// The spacing exponent p and the significand J of binary32(i), i >= 2^24.
struct run_of {
    int p;
    std::int32_t j;
};

inline run_of run_of_index(std::int32_t i) {
    const auto v = static_cast<std::int32_t>(static_cast<binary32>(i));
    const int p = std::bit_width(static_cast<std::uint32_t>(v)) - 1 - 23;
    return {p, v >> p};
}

// hi(J), the last index of the run of J in a binade of spacing 2^p
// (series_runs.cc).
inline std::int32_t run_end(std::int32_t j, int p) {
    const std::int32_t q = std::int32_t{1} << p;
    return j * q + q / 2 - (j & 1);
}

}  // namespace
