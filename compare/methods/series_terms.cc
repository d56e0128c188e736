#include "compare/methods/series_terms.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/series.h"
#include "engine/series_runs.h"

namespace {

constexpr std::int32_t runs_begin = std::int32_t{1} << 24;

// Indices up to 10^9 fit in 32 bits; each element is computed on its own,
// so the compiler may run the divisions several at a time, each one the
// same correctly rounded binary32 division.
void divide_each(std::int32_t first, std::int32_t count, bool alternating, binary32* out) {
    for (std::int32_t j = 0; j < count; ++j) out[j] = series_term(first + j, alternating);
}

// The sign bit set on the terms of even index (a negation, as the rule's
// product with binary32(-1) is): two terms at a time, as one 64-bit word
// whose lower half holds the first of them (the byte order of every
// processor this builds for), with one mask for the whole block.
void negate_even_indices(std::int32_t first, std::int32_t count, binary32* out) {
    static_assert(std::endian::native == std::endian::little);
    const std::uint64_t mask = (first & 1) == 0 ? std::uint64_t{1} << 31 : std::uint64_t{1} << 63;
    const std::int32_t pairs = count / 2;
    for (std::int32_t p = 0; p < pairs; ++p) {
        std::uint64_t two;
        std::memcpy(&two, out + 2 * p, sizeof two);
        two ^= mask;
        std::memcpy(out + 2 * p, &two, sizeof two);
    }
    if (count % 2 != 0 && ((first + count - 1) & 1) == 0) out[count - 1] = -out[count - 1];
}

// From 2^24 on the indices of a run share binary32(i), hence the quotient
// (engine/series_runs.h): the run's one division serves all its terms, and
// the alternating signs follow the indices' parity as before.
void copy_runs(std::int32_t first, std::int32_t count, bool alternating, binary32* out) {
    term_runs runs;
    const std::int32_t last = first + count - 1;
    for (std::int32_t i = first; i <= last;) {
        const std::int32_t next = fill_runs(i, last, runs);
        for (int k = 0; k < runs.size; ++k)
            std::fill_n(out + (runs.first[k] - first), runs.count[k], runs.magnitude[k]);
        i = next;
    }
    if (alternating) negate_even_indices(first, count, out);
}

}  // namespace

void series_terms(std::int64_t first64, std::int32_t count, bool alternating, binary32* out,
                  series_terms_method method) {
    const auto first = static_cast<std::int32_t>(first64);
    if (method == series_terms_method::division || first + count <= runs_begin) {
        divide_each(first, count, alternating, out);
        return;
    }
    const std::int32_t below = std::max(0, runs_begin - first);
    divide_each(first, below, alternating, out);
    copy_runs(first + below, count - below, alternating, out + below);
}
