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
#elif defined(__aarch64__)
    // FPCR: no exception trap enabled (fedisableexcept clears the six enable
    // bits); flush-to-zero (bit 24), default NaN (bit 25) and the
    // half-precision flush (bit 19) off; the rounding mode is set above.
    fedisableexcept(FE_ALL_EXCEPT);
    constexpr std::uint64_t half_flush = 1u << 19;
    constexpr std::uint64_t flush_to_zero = 1u << 24;
    constexpr std::uint64_t default_nan = 1u << 25;
    std::uint64_t fpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr &= ~(half_flush | flush_to_zero | default_nan);
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}
