#include "engine/list_sums.h"

binary32 ordinary_sum_list(std::int32_t n, const binary32* terms) {
    binary32 o = terms[0];
    for (std::int32_t j = 1; j < n; ++j) o = o + terms[j];
    return o;
}

binary128 exact_sum_list(std::int32_t n, const binary32* terms) {
    binary128 e = widen(terms[0]);
    for (std::int32_t j = 1; j < n; ++j) e = e + widen(terms[j]);
    return e;
}
