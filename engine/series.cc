#include "engine/series.h"

#include "engine/list_sums.h"

series_sums generate_series(std::int32_t t, bool alternating, binary32* terms) {
    binary32 ordinary = 0.0f;
    binary128 exact = 0;
    std::int32_t sign = -1;
    for (std::int32_t i = 1; i <= t; ++i) {
        binary32 term = 1.0f / static_cast<binary32>(i);
        if (alternating) {
            sign = -sign;
            term = static_cast<binary32>(sign) * term;
        }
        terms[i - 1] = term;
        ordinary = ordinary + term;
        exact = exact + widen(term);
    }
    return {ordinary, exact};
}
