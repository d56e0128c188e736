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
    sum_k3,         // SumK (Ogita, Rump and Oishi), K from --sumk: 3 unless asked
    wider,          // accumulated in the next wider format, rounded to the format at the end
    // Shown only when asked for (--methods): each needs every term at once.
    increasing,     // the ordinary sum of the terms in order of increasing magnitude
    decreasing,     // the ordinary sum of the terms in order of decreasing magnitude
    permuted,       // the ordinary sum of the terms in a random order from the run's seed
    priest,         // Priest's doubly compensated summation, the terms in decreasing magnitude
    ifastsum,       // iFastSum (Zhu and Hayes): the sum correctly rounded, in the format itself
    rounded_exact,  // the exact sum rounded to the format: the reference (always the last)
};

constexpr std::size_t index_of(method m) { return static_cast<std::size_t>(m); }

// SumK's K where none is asked for (--sumk), and the largest it takes: with
// K = 12 the widest bound, gamma(2n-2)^K S beside (u + 3 gamma(n-1)^2) |s|
// over one denominator, stays within the exact figures' 3072 bits in every
// format (compare/figures/error_bounds.cc), and twelve levels of binary64
// carry some 636 bits.
inline constexpr int default_sumk = 3;
inline constexpr int sumk_max = 12;
