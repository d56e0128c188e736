// The binary64 series' terms a block at a time, for the shortcuts that
// generate them where they need them: each by the series' own rule
// (format_series_terms.h), so the same bits as the term loop's.
#pragma once

#include <cstdint>

#include "base/stop_request.h"
#include "compare/methods/format_series_terms.h"

// The longest block the shortcuts write at once.
inline constexpr std::int32_t binary64_block_terms = 2048;

// Term i is 1 / F(i) (F(i) = i, exact below 2^53), negated for the even i
// of the alternating series. Written with i = first + j formed as
// double(first) + double(j), exact below 2^53 as well, so that the
// divisions of a block run in vector lanes (AVX2's where the processor has
// them): the same quotients.
void write_binary64_series_terms(std::int64_t first, std::int32_t count, bool alternating, double* out);

// fn(block, first, count) over the terms first .. first + count - 1, a
// block at a time.
template <class Fn>
void for_binary64_series_blocks(std::int64_t first, std::int64_t count, bool alternating, Fn&& fn) {
    double block[binary64_block_terms];
    while (count > 0) {
        stop_point();
        const auto n = static_cast<std::int32_t>(count < binary64_block_terms ? count : binary64_block_terms);
        write_binary64_series_terms(first, n, alternating, block);
        fn(static_cast<const double*>(block), first, n);
        first += n;
        count -= n;
    }
}
