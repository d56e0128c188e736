// A portable source of random numbers for everything random in a run (the
// generated lists, the permuted order): std::mt19937_64 is specified to the
// bit, and the mappings to ranges below are our own (the standard
// distributions differ between libraries), so one seed gives the same
// numbers on every system.
#pragma once

#include <cstdint>
#include <random>

class seeded_random {
public:
    explicit seeded_random(std::uint64_t seed);
    // Uniform in [0, bound), bound > 0: the engine's next number, drawn again
    // while it falls in the top partial block of 2^64 (every residue equally
    // likely), taken modulo bound.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [0, 1), a multiple of 2^-53: the engine's top 53 bits.
    double unit();

private:
    std::mt19937_64 engine_;
};
