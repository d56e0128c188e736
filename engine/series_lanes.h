// Groups of binary32 lanes for the series code, 4 (SSE2, every x86-64) or,
// in the files compiled for AVX2 only, 8. Internal linkage: a file compiled
// for one instruction set never shares a function with one compiled for the
// other.
#pragma once

#include <cstdint>

#include <immintrin.h>

namespace {

template <int W>
struct lanes;
// f: W binary32 lanes; i: W int32 lanes; index: 0, 1, ..., W - 1; d: half
// of them widened (exactly) to binary64, one machine register; low and high
// widen each half.
template <>
struct lanes<4> {
    typedef float f __attribute__((vector_size(16)));
    typedef std::int32_t i __attribute__((vector_size(16)));
    typedef double d __attribute__((vector_size(16)));
    static constexpr i index = {0, 1, 2, 3};
    static d low(f v) { return _mm_cvtps_pd(v); }
    static d high(f v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
};
#if defined(__AVX2__)  // only where the file is compiled for AVX2
template <>
struct lanes<8> {
    typedef float f __attribute__((vector_size(32)));
    typedef std::int32_t i __attribute__((vector_size(32)));
    typedef double d __attribute__((vector_size(32)));
    static constexpr i index = {0, 1, 2, 3, 4, 5, 6, 7};
    static d low(f v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
    static d high(f v) { return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)); }
};
#endif

}  // namespace
