/*
 * Fills a block with reciprocals through one shared loop, compiled once for the baseline target
 * and once for AVX2, and picks between the two at each call.
 */
#include "compare/shortcuts/binary64_series_terms.h"

#include "base/processor_features.h"

namespace {

// Forced inline so that the loop is compiled with each wrapper's own target instructions.
[[gnu::always_inline]] inline void write_terms(std::int64_t first, std::int32_t count, bool alternating, double* out) {
    const auto base = static_cast<double>(first);
    for (std::int32_t j = 0; j < count; ++j) out[j] = 1.0 / (base + static_cast<double>(j));
    // Starts at the first even i and keeps that parity by steps of 2: first = 5 negates j = 1, 3,
    // that is i = 6, 8.
    if (alternating)
        for (std::int32_t j = (first & 1) == 0 ? 0 : 1; j < count; j += 2) out[j] = -out[j];
}

void write_terms_baseline(std::int64_t first, std::int32_t count, bool alternating, double* out) {
    write_terms(first, count, alternating, out);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void write_terms_avx2(std::int64_t first, std::int32_t count, bool alternating, double* out) {
    write_terms(first, count, alternating, out);
}
#endif

}  // namespace

void write_binary64_series_terms(std::int64_t first, std::int32_t count, bool alternating, double* out) {
#if defined(__x86_64__)
    if (processor_has_avx2()) {
        write_terms_avx2(first, count, alternating, out);
        return;
    }
#endif
    write_terms_baseline(first, count, alternating, out);
}
