// Random lists of a format's numbers for the figures' tests: values whose
// exponents reach both ends of the format's range, in a few shapes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "compare/formats/number_format.h"

// The shapes of the random lists: where their values' exponents lie.
enum class shape { anywhere, near_overflow, near_zero, both_ends, cancelling, one_sign };

class format_values {
public:
    format_values(number_format format, std::uint64_t seed) : t_(traits_of(format)), rng_(seed) {}

    // +- a p-bit significand times a power of two within the format: a
    // subnormal, or a normal number whose binade is `low` .. `high`
    // (e_min .. e_max at most).
    double value(int low, int high, bool subnormal) {
        const int p = t_.precision;
        const auto significand_bits = [&](int width) {
            return static_cast<double>(rng_() >> (64 - width));
        };
        double magnitude;
        if (subnormal) {
            magnitude = std::ldexp(std::max(1.0, significand_bits(p - 1)), t_.subnormal_exponent());
        } else {
            const int binade = low + static_cast<int>(rng_() % static_cast<std::uint64_t>(high - low + 1));
            magnitude = std::ldexp(std::ldexp(1.0, p - 1) + significand_bits(p - 1), binade - (p - 1));
            // e4m3's top significand at e_max is its NaN: the largest number instead.
            magnitude = std::min(magnitude, t_.largest_finite());
        }
        return rng_() % 2 == 0 ? magnitude : -magnitude;
    }

    // Of 1 to 16 values, unless `n` says how many.
    std::vector<double> list(shape s, std::size_t n = 0) {
        const int e_min = t_.min_exponent, e_max = t_.max_exponent;
        if (n == 0) n = 1 + rng_() % 16;
        std::vector<double> x;
        for (std::size_t i = 0; i < n; ++i) {
            const bool pick = rng_() % 2 == 0;
            switch (s) {
                case shape::anywhere: x.push_back(value(e_min, e_max, rng_() % 6 == 0)); break;
                case shape::near_overflow: x.push_back(value(e_max - 2, e_max, false)); break;
                case shape::near_zero: x.push_back(value(e_min, e_min + 2, pick)); break;
                case shape::both_ends:
                    x.push_back(pick ? value(e_max - 1, e_max, false) : value(e_min, e_min, rng_() % 2 == 0));
                    break;
                case shape::cancelling: {
                    const double v = value(e_min, e_max, rng_() % 8 == 0);
                    x.push_back(v);
                    if (pick) x.push_back(-v);
                    break;
                }
                case shape::one_sign: x.push_back(std::fabs(value(e_min, e_max, rng_() % 6 == 0))); break;
            }
        }
        return x;
    }

private:
    format_traits t_;
    std::mt19937_64 rng_;
};
