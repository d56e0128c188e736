#include "compare/series_terms.h"

void series_terms(std::int64_t first, std::int32_t count, bool alternating, binary32* out) {
    // Indices up to 10^9 fit in 32 bits; each element is computed on its own,
    // so the compiler may run the divisions several at a time, each one the
    // same correctly rounded binary32 division.
    const std::int32_t base = static_cast<std::int32_t>(first);
    if (alternating) {
        for (std::int32_t j = 0; j < count; ++j) {
            const std::int32_t i = base + j;
            const binary32 sign = (i & 1) != 0 ? 1.0f : -1.0f;
            out[j] = sign * (1.0f / static_cast<binary32>(i));
        }
    } else {
        for (std::int32_t j = 0; j < count; ++j) out[j] = 1.0f / static_cast<binary32>(base + j);
    }
}
