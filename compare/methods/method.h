// The summation methods the comparison shows, in the order it shows them.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "compare/methods/number_format.h"

enum class method : std::size_t {
    ordinary,       // left to right in binary32 (SUMA_obisnuita)
    compensated,    // error-free additions with a binary32 correction (SUMA_EF)
    kahan,          // Kahan's compensated summation as first published
    neumaier,       // Neumaier's improvement of it (Kahan-Babuska)
    pairwise,       // pairwise, with blocks of 8 accumulators up to 128 terms
    sum_k3,         // SumK with K = 3 (Ogita, Rump and Oishi)
    binary64,       // accumulated in binary64, rounded to binary32 at the end
    rounded_exact,  // the exact sum rounded to binary32: the reference
};

inline constexpr std::size_t method_count = 8;

struct method_names {
    const char* key;    // for CSV headers and plot data: lower case, no blanks
    const char* label;  // for people
};

inline constexpr std::array<method_names, method_count> method_name = {{
    {"ordinary", "ordinary (SUMA_obisnuita)"},
    {"compensated", "compensated (SUMA_EF)"},
    {"kahan", "Kahan"},
    {"neumaier", "Neumaier (Kahan-Babuska)"},
    {"pairwise", "pairwise"},
    {"sumk3", "SumK, K = 3"},
    {"binary64", "binary64, rounded"},
    {"rounded_exact", "exact, rounded (reference)"},
}};

constexpr std::size_t index_of(method m) { return static_cast<std::size_t>(m); }

// A method's label in `format`: the wider format's method names the format
// it sums in there (binary64 is binary32's wider format).
inline std::string method_label(std::size_t m, number_format format) {
    if (m == index_of(method::binary64) && format != number_format::fp32)
        return std::string("wider (") + traits_of(format).wider + "), rounded";
    return method_name[m].label;
}
