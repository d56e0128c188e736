#include "compare/shortcuts/unit_multiples.h"

#include <cmath>

namespace {

constexpr int piece_bits = 50;

unsigned __int128 magnitude_of(unit_count count) {
    return count < 0 ? -static_cast<unsigned __int128>(count) : static_cast<unsigned __int128>(count);
}

int bit_length(unsigned __int128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? 128 - __builtin_clzll(high) : 64 - __builtin_clzll(static_cast<std::uint64_t>(m) | 1);
}

}  // namespace

bool units_of(double x, int e, unit_count& count) {
    const double scaled = std::ldexp(x, -e);  // exact: a power of two, no overflow below 2^112
    if (!(std::fabs(scaled) < 0x1p112) || std::trunc(scaled) != scaled) return false;
    count = static_cast<unit_count>(scaled);
    return true;
}

// The top 53 bits of |count|, rounded by the bits below them: up when they
// exceed half of the last kept bit, or equal it and that bit is odd.
double binary64_of(unit_count count, int e) {
    const unsigned __int128 m = magnitude_of(count);
    const int shift = bit_length(m) - 53;
    double v = 0;
    if (shift <= 0) {
        v = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(m)), e);
    } else {
        auto top = static_cast<std::uint64_t>(m >> shift);
        const unsigned __int128 rest = m & ((static_cast<unsigned __int128>(1) << shift) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        top += rest > half || (rest == half && (top & 1) != 0);
        v = std::ldexp(static_cast<double>(top), e + shift);  // top <= 2^53: exact
    }
    return count < 0 ? -v : v;
}

void add_units(binary64_exact_accumulator& sum, unit_count count, int e) {
    const unsigned __int128 m = magnitude_of(count);
    constexpr std::uint64_t mask = (std::uint64_t{1} << piece_bits) - 1;
    for (int p = 0; p * piece_bits < 128; ++p) {
        const auto piece = static_cast<std::uint64_t>(m >> (p * piece_bits)) & mask;
        if (piece == 0) continue;
        const double v = std::ldexp(static_cast<double>(piece), e + p * piece_bits);
        sum.add(count < 0 ? -v : v);
    }
}
