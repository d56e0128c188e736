// The summation methods the comparison shows, one name each. What each is
// (its key, label, bound, look) is its descriptor in compare/rows/method_table.h,
// in this order; its algorithm is compare/rows/method_algorithms.h.
#pragma once

#include <cstddef>

enum class method : std::size_t {
    ordinary,       // left to right in the format (SUMA_obisnuita)
    compensated,    // error-free additions with a correction in the format (SUMA_EF)
    kahan,          // Kahan's compensated summation as first published
    neumaier,       // Neumaier's improvement of it (Kahan-Babuska)
    pairwise,       // pairwise, with blocks of 8 accumulators up to 128 terms
    sum_k3,         // SumK with K = 3 (Ogita, Rump and Oishi)
    wider,          // accumulated in the next wider format, rounded to the format at the end
    rounded_exact,  // the exact sum rounded to the format: the reference (always the last)
};

constexpr std::size_t index_of(method m) { return static_cast<std::size_t>(m); }
