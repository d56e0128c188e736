// Groups of binary32 lanes for the series code: 4 (SSE2 on every x86-64,
// NEON on aarch64) or, in the files compiled for AVX2 only, 8. Internal
// linkage: a file compiled for one instruction set never shares a function
// with one compiled for the other.
//
// Off x86-64 the lanes are GCC's vector extensions alone, which the compiler
// maps onto the processor's own vectors, and widening is the portable
// conversion. Widening binary32 to binary64 is exact, so every path gives the
// same bits; only the instructions differ.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
#if defined(__x86_64__)
    static d low(f v) { return _mm_cvtps_pd(v); }
    static d high(f v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
#else
    typedef float half __attribute__((vector_size(8)));
    static d low(f v) { return __builtin_convertvector(half{v[0], v[1]}, d); }
    static d high(f v) { return __builtin_convertvector(half{v[2], v[3]}, d); }
#endif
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
