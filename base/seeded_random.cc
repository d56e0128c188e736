#include "base/seeded_random.h"

seeded_random::seeded_random(std::uint64_t seed) : engine_(seed) {}

std::uint64_t seeded_random::below(std::uint64_t bound) {
    // The top partial block lies above UINT64_MAX - bound: below it no draw
    // needs the block's own bound (a division).
    std::uint64_t r = engine_();
    if (r > UINT64_MAX - bound) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        while (r >= limit) r = engine_();
    }
    return r % bound;
}

double seeded_random::unit() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
