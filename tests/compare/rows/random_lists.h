// Random binary32 lists of the kinds that part the row paths of a list:
// finite values of every size, zeros of both signs, subnormals,
// cancellation, infinities, NaNs, overflow and back.
#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace random_lists {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float big = 3.0e38f;
constexpr float tiny = std::numeric_limits<float>::denorm_min();

// `n` random values of magnitude 2^-30 to 2^30, either sign, with one in
// `one_in` (none for 0) taken from `specials` instead.
inline std::vector<float> random_list(std::mt19937_64& rng, std::size_t n, const std::vector<float>& specials, int one_in) {
    std::vector<float> x(n);
    for (float& v : x) {
        if (one_in > 0 && rng() % static_cast<unsigned>(one_in) == 0) {
            v = specials[rng() % specials.size()];
        } else {
            v = std::ldexp(static_cast<float>(rng() >> 40) / 16777216.0f, static_cast<int>(rng() % 61) - 30);
            if (rng() & 1) v = -v;
        }
    }
    return x;
}

// Random lists of every kind below and of each length of `sizes`, each
// handed to `check`; with `finite_only`, only the kinds without infinities
// and NaNs.
template <class Check>
void for_each_random_list(std::mt19937_64& rng, bool finite_only, Check&& check,
                          std::initializer_list<std::size_t> sizes = {1, 2, 7, 129, 5000}) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<float> specials;  // mixed in, one value in `one_in`
        int one_in;
        bool finite;
    } kinds[] = {
        {"finite values", {}, 0, true},
        {"zeros of both signs", {0.0f, -0.0f}, 3, true},
        {"subnormals", {tiny, -tiny, 3 * tiny, -0x1p-127f}, 4, true},
        {"cancellation", {1e30f, -1e30f, 16777216.0f, -16777216.0f}, 5, true},
        {"an infinity late", {inf}, 3000, false},
        {"infinities of both signs", {inf, -inf}, 200, false},
        {"NaN", {nan}, 500, false},
        {"overflow and back", {big, big, -big}, 50, true},
    };
    for (const auto& kind : kinds) {
        if (finite_only && !kind.finite) continue;
        for (const std::size_t n : sizes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(n) + " values");
            check(random_list(rng, n, kind.specials, kind.one_in));
        }
    }
}

}  // namespace random_lists
