// Random binary32 values for the tests of the run forms.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "base/arithmetic.h"

// +-(1 + m 2^-23) 2^e with m random, or with only its top few bits random,
// so that steps fall halfway in the frames of the sums they are added to.
inline binary32 random_value(std::mt19937& g, int e) {
    const std::uint32_t m = g() & 0x7fffffu;
    const std::uint32_t kept = (g() & 1) != 0 ? m : m & ~((1u << (g() % 24)) - 1);
    const binary32 v = std::ldexp(static_cast<binary32>(kept | 0x800000u), e - 23);
    return (g() & 1) != 0 ? -v : v;
}
