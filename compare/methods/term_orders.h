// The orders the ordinary sum and Priest's sum take a list's terms in:
// decreasing magnitude, increasing magnitude and a random permutation.
//
// Decreasing magnitude is stable: terms of equal magnitude (x and -x among
// them) keep their order in the list. Increasing magnitude is that order
// reversed, so that the two are one order read both ways; on the series,
// whose terms fall in magnitude from the first on (i rounds to the format
// monotonically, and so does 1/i), the decreasing order is the series' own
// and the increasing order its reverse. The magnitude is compared by the
// bits of |x| (for every binary format the order of the encodings of
// |x| is the order of the values, an infinity above every number and a
// NaN above it), so a list with an infinity or a NaN has an order too.
//
// The permutation is Fisher-Yates's from the last place down: for i = n - 1
// .. 1 the term at i changes places with the one at j = below(i + 1) of
// seeded_random (base/seeded_random.h) started from the seed, a fresh one
// for each list (each row of a series: its first n terms). The same seed
// gives the same order on every system, whatever the number of threads.
//
// Modes the argument covers: every mode (the orders take no arithmetic;
// the series' fall in magnitude rests on monotonic rounding, which every
// mode has).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/binary_parts.h"
#include "base/seeded_random.h"

// The terms in decreasing magnitude, equal magnitudes in their order: a
// radix sort (stable, least significant digit first) of the keys
// ~bits(|x|), 11 bits a pass, every digit's counts taken in one pass over
// the keys and a digit every key shares passed over.
template <class V>
std::vector<V> in_decreasing_magnitude(std::span<const V> terms) {
    using bits = bits_of_t<V>;
    constexpr int digit_bits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    constexpr int digits = (static_cast<int>(sizeof(bits)) * 8 + digit_bits - 1) / digit_bits;
    const auto key = [](V x) {
        const bits magnitude = static_cast<bits>(bits_of(x) & ~binary_layout<V>::sign_bit);
        return static_cast<bits>(~magnitude);
    };
    const auto digit = [](bits k, int d) { return static_cast<std::size_t>((k >> (d * digit_bits)) & (buckets - 1)); };
    std::vector<std::array<std::size_t, buckets>> count(digits);
    for (auto& c : count) c.fill(0);
    for (const V x : terms) {
        const bits k = key(x);
        for (int d = 0; d < digits; ++d) ++count[static_cast<std::size_t>(d)][digit(k, d)];
    }
    std::vector<V> in(terms.begin(), terms.end());
    std::vector<V> out(in.size());
    for (int d = 0; d < digits; ++d) {
        std::array<std::size_t, buckets>& c = count[static_cast<std::size_t>(d)];
        if (std::find(c.begin(), c.end(), in.size()) != c.end()) continue;  // one digit for every key
        std::size_t at = 0;
        for (std::size_t& n : c) at += std::exchange(n, at);
        for (const V x : in) out[c[digit(key(x), d)]++] = x;
        in.swap(out);
    }
    return in;
}

// The terms in increasing magnitude: the decreasing order reversed.
template <class V>
std::vector<V> in_increasing_magnitude(std::span<const V> terms) {
    std::vector<V> order = in_decreasing_magnitude(terms);
    std::reverse(order.begin(), order.end());
    return order;
}

// The terms in the random order of `seed`: seeded_random::below(i) for
// i = n .. 2, the term at i - 1 changing places with the one it names. The
// places are drawn a few steps ahead, in the same order, and the terms they
// name fetched meanwhile: the same order, sooner.
template <class V>
std::vector<V> permuted(std::span<const V> terms, std::uint64_t seed) {
    std::vector<V> order(terms.begin(), terms.end());
    seeded_random random(seed);
    constexpr std::size_t ahead = 8;
    std::array<std::size_t, ahead> drawn{};
    const std::size_t n = order.size();
    const auto draw = [&](std::size_t i) {
        const auto j = static_cast<std::size_t>(random.below(i));
        __builtin_prefetch(&order[j], 1);
        drawn[i % ahead] = j;
    };
    for (std::size_t i = n; i > 1 && i + ahead > n; --i) draw(i);
    for (std::size_t i = n; i > 1; --i) {
        const std::size_t j = drawn[i % ahead];
        if (i > ahead + 1) draw(i - ahead);
        std::swap(order[i - 1], order[j]);
    }
    return order;
}
