#include "compare/methods/series_terms.h"

#include "engine/series.h"

void series_terms(std::int64_t first, std::int32_t count, bool alternating, binary32* out) {
    // Indices up to 10^9 fit in 32 bits; each element is computed on its own,
    // so the compiler may run the divisions several at a time, each one the
    // same correctly rounded binary32 division.
    const std::int32_t base = static_cast<std::int32_t>(first);
    for (std::int32_t j = 0; j < count; ++j) out[j] = series_term(base + j, alternating);
}
