// The random bits of the stochastic roundings: a counter-based generator,
// pure, with no state beyond the draws object a caller holds. Every word is
// a function of a key and a count alone, so a stream's draws are the same
// whoever draws them, on whatever thread, and the draws of a series' term i
// can be taken without those before it.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

// SplitMix64's output function (Steele, Lea and Flood, "Fast splittable
// pseudorandom number generators", OOPSLA 2014; the constants are Stafford's
// "Mix13"): a bijection of 64-bit words in which each input bit flips each
// output bit with probability close to 1/2.
constexpr std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// The odd step of the counter, 2^64 / golden ratio (SplitMix64's gamma).
inline constexpr std::uint64_t draw_step = 0x9e3779b97f4a7c15u;

// The key of a stream, from the run's seed, the trial and the stream's name
// (a method's key, "terms", "values", "reference") and a number within it
// (the count of a pairwise tree): each part mixed in turn, so that streams
// that differ in any part have unrelated keys.
constexpr std::uint64_t stream_key(std::uint64_t seed, std::uint64_t trial, std::string_view name,
                                   std::uint64_t part = 0) {
    std::uint64_t name_hash = 0xcbf29ce484222325u;  // FNV-1a of the name: stable as the method table grows
    for (const char c : name) name_hash = (name_hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    std::uint64_t k = mix64(seed ^ 0x5851f42d4c957f2du);
    k = mix64(k ^ (trial + 1) * draw_step);
    k = mix64(k ^ name_hash);
    return mix64(k ^ (part + 1) * draw_step);
}

// Word k (k = 1, 2, ...) of the stream of key K is mix64(K ^ k gamma): the
// counter is spread over all 64 bits by the odd multiplier and the key,
// then mixed. Two streams never run along one sequence shifted (as the
// additive form K + k gamma would for keys a multiple of gamma apart): the
// inputs of two keys meet only at scattered single words, as two
// independent random streams' words do.
constexpr std::uint64_t draw_word(std::uint64_t key, std::uint64_t k) { return mix64(key ^ k * draw_step); }

// The random bits a rounding compares with what it drops: 1 to 64 of them
// (the top bits of one word), or 0 for all, the exact probability.
inline constexpr int random_bits_all = 0;
inline constexpr int random_bits_max = 64;

// A stream of draws: one word per inexact stochastic rounding, at the next
// count.
struct random_draws {
    std::uint64_t key = 0;
    std::uint64_t count = 0;  // the words drawn so far
    int bits = random_bits_all;

    std::uint64_t next() { return draw_word(key, ++count); }

    // The stream positioned so that the next draw is word `k + 1` (k words
    // before it drawn, or skipped).
    random_draws at(std::uint64_t k) const { return {key, k, bits}; }

    // The further words of the draw just made, for a comparison that the
    // first word leaves undecided: a stream of their own, keyed by this
    // stream and the draw's count, so that the main stream still advances
    // by one word per rounding.
    random_draws extra() const { return {mix64(key ^ mix64(count ^ 0x2545f4914f6cdd1du)), 0, bits}; }

    // A stream apart, keyed by this one's state and `tag`, for roundings
    // that must not move this one: a method's value read off in the middle
    // of its stream (a row of a series) draws from it, and the terms after
    // the row see the same draws whether the row was read or not.
    random_draws apart(std::uint64_t tag) const {
        return {mix64(key ^ mix64(count + tag * draw_step) ^ 0x9fb21c651e98df25u), 0, bits};
    }
};

// The draws of a mode that needs none: an empty object, so that every
// rounding can be written once for both kinds of mode.
struct no_draws {
    no_draws at(std::uint64_t) const { return {}; }
    no_draws apart(std::uint64_t) const { return {}; }
};

// The seed a run's stochastic roundings take when --seed gives none.
inline constexpr std::uint64_t default_rounding_seed = 1;

// What a comparison's random draws are keyed by: the run's seed, the trial
// (a comparison is trial 0 of its seed unless a caller runs more), and the
// random bits each rounding compares. Each stream is named: a method's key,
// "terms" (the series' term generation), "values" (a list read from text),
// "reference" (the exact sum rounded once).
struct draw_setup {
    std::uint64_t seed = default_rounding_seed;
    std::uint64_t trial = 0;
    int bits = random_bits_all;

    random_draws stream(std::string_view name, std::uint64_t part = 0) const {
        return {stream_key(seed, trial, name, part), 0, bits};
    }
    bool operator==(const draw_setup&) const = default;
};

// The stream a mode's draws object takes from a setup: none where the mode
// draws nothing.
template <class Draws>
Draws draws_from(const draw_setup& setup, std::string_view name, std::uint64_t part = 0) {
    if constexpr (std::is_same_v<Draws, random_draws>) {
        return setup.stream(name, part);
    } else {
        return Draws{};
    }
}
