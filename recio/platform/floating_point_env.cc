#include "recio/platform/floating_point_env.h"

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

void set_floating_point_environment() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
    // x87: mask invalid, zero-divide, overflow, underflow and precision; the
    // denormal mask, precision and rounding control stay as they are.
    std::uint16_t x87 = 0;
    asm volatile("fnstcw %0" : "=m"(x87));
    x87 |= 0x3D;
    asm volatile("fldcw %0" : : "m"(x87));

    // SSE: all six masks set, flush-to-zero (bit 15) and denormals-are-zero
    // (bit 6) off, rounding control (bits 13-14) to nearest.
    constexpr unsigned all_masks = 0x1F80;
    constexpr unsigned flush_to_zero = 1u << 15;
    constexpr unsigned denormals_are_zero = 1u << 6;
    constexpr unsigned rounding = 3u << 13;
    unsigned csr = _mm_getcsr();
    csr |= all_masks;
    csr &= ~(flush_to_zero | denormals_are_zero | rounding);
    csr &= ~0x3Fu;  // pending flags
    _mm_setcsr(csr);
#endif
}
