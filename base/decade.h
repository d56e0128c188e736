// The decades of the series tables: decade k ends with term 10^k.
#pragma once

#include <cstdint>

// 10^k in 64 bits for 0 <= k <= 18; 0 for k < 0 (no terms). Beyond 18 the
// value stays at 10^18, which is already far beyond any array the program can
// create, so every caller that sizes an array from it fails the same way.
constexpr std::int64_t decade_end(int k) {
    if (k < 0) return 0;
    std::int64_t p = 1;
    for (int j = 0; j < k && j < 18; ++j) p *= 10;
    return p;
}

static_assert(decade_end(0) == 1 && decade_end(9) == 1000000000 && decade_end(18) == 1000000000000000000);
static_assert(decade_end(40) == decade_end(18) && decade_end(-1) == 0);

// The decade k whose last term is `terms`, for terms = 10^k: the k of
// decade_end(k) (for other counts, that of the power of ten below them).
constexpr int decade_of(std::int64_t terms) {
    int k = 0;
    for (std::int64_t p = terms; p >= 10; p /= 10) ++k;
    return k;
}

static_assert(decade_of(1) == 0 && decade_of(decade_end(9)) == 9 && decade_of(decade_end(15)) == 15);
