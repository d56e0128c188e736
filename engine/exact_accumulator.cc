#include "engine/exact_accumulator.h"

#include <algorithm>
#include <bit>

#include "base/binary_parts.h"

// WHY THE ACCUMULATOR IS EXACT
//
// A binary32 encoding with sign s, biased exponent E (0..254) and fraction f
// (23 bits) is, when finite, (-1)^s * m * 2^(max(E, 1) - 150) with the integer
// m = f + 2^23 for E >= 1 and m = f for E = 0 (subnormals and zeros share the
// unit of E = 1). So every finite term is an integer count of 2^-149, and its
// count is (-1)^s * m * 2^(max(E, 1) - 1).
//
// Bins. Terms of one E are added as signed integers m in the bin of E: an
// integer addition, exact while no bin overflows. |m| < 2^24, and a chunk
// holds at most 2^32 terms, so every bin stays below 2^56 < 2^63 in magnitude.
//
// Folding. After each chunk every bin b of exponent E adds b * 2^(max(E,1) - 1)
// into a 384-bit two's complement integer: shifts and integer additions, all
// exact. The total's magnitude is at most n * 2^128 / 2^-149 = n * 2^277, below
// 2^339 for n < 2^62, so 384 bits never overflow and the sign bit is right.
//
// Rounding once. The magnitude M, of w significant bits, is the exact sum in
// units of 2^-149. For w <= 113, M converts to binary128 exactly and the
// product by 2^-149 is exact (binary128's normal range reaches 2^-16382). For
// w > 113, the top 113 bits q = floor(M / 2^(w-113)) are kept and rounded up
// when the discarded part exceeds half a unit of q, or equals it and q is odd:
// round to nearest, ties to even. q <= 2^113 converts exactly, and the scaling
// by 2^(w - 113 - 149) is exact, so the one rounding is that of q.
//
// Infinities and NaNs (E = 255) are only flagged: such a sum is not a finite
// number, and the caller applies the sequential rule, whose result then depends
// on them alone (binary128 sums of binary32 values cannot overflow).

namespace {

constexpr std::int64_t chunk_terms = std::int64_t{1} << 32;
constexpr int limbs = exact_fixed_sum::limb_count;
using wide = std::array<std::uint64_t, limbs>;

// total += value * 2^shift, in two's complement, for 0 <= shift < 64 * (limbs - 2).
void add_shifted(wide& total, std::int64_t value, int shift) {
    const int at = shift / 64;
    const int bit = shift % 64;
    // |value| < 2^63 and bit < 64: the shifted value fits 127 bits and a sign.
    const auto v = static_cast<unsigned __int128>(static_cast<__int128>(value)) << bit;
    const std::uint64_t extension = value < 0 ? ~std::uint64_t{0} : 0;
    unsigned __int128 carry = 0;
    for (int k = at; k < limbs; ++k) {
        std::uint64_t part = extension;
        if (k == at) part = static_cast<std::uint64_t>(v);
        if (k == at + 1) part = static_cast<std::uint64_t>(v >> 64);
        carry += static_cast<unsigned __int128>(total[k]) + part;
        total[k] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
}

void negate(wide& x) {
    unsigned __int128 carry = 1;
    for (std::uint64_t& limb : x) {
        carry += static_cast<std::uint64_t>(~limb);
        limb = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
}

}  // namespace

bool exact_fixed_sum::is_zero() const {
    return std::all_of(magnitude.begin(), magnitude.end(), [](std::uint64_t limb) { return limb == 0; });
}

int exact_fixed_sum::bit_width() const {
    for (int k = limb_count - 1; k >= 0; --k) {
        if (magnitude[k] != 0) return 64 * k + static_cast<int>(std::bit_width(magnitude[k]));
    }
    return 0;
}

bool exact_fixed_sum::bit(int k) const {
    if (k < 0 || k >= 64 * limb_count) return false;
    return ((magnitude[k / 64] >> (k % 64)) & 1) != 0;
}

unsigned __int128 exact_fixed_sum::bits_from(int low) const {
    unsigned __int128 out = 0;
    for (int k = 0; k < 128; ++k) {
        if (bit(low + k)) out |= static_cast<unsigned __int128>(1) << k;
    }
    return out;
}

void exact_accumulator::add(const binary32* terms, std::int64_t n) {
    while (n > 0) {
        const std::int64_t part = std::min(n, chunk_terms);
        add_chunk(terms, part);
        fold_bins();
        terms += part;
        n -= part;
    }
}

void exact_accumulator::add_chunk(const binary32* terms, std::int64_t n) {
    bool special = false;
    std::uint32_t not_negative_zero = 0;
    const auto take = [&](int table, binary32 v) {
        const std::uint32_t b = bits_of(v);
        const std::uint32_t e = (b >> 23) & 0xffu;
        const std::int64_t m = (b & 0x7fffffu) | (static_cast<std::uint32_t>(e != 0) << 23);
        const std::int64_t s = -static_cast<std::int64_t>(b >> 31);  // 0 or -1
        bins_[table][e] += (m ^ s) - s;
        special = special || e == 0xffu;
        not_negative_zero |= b ^ 0x80000000u;
    };
    std::int64_t j = 0;
    for (; j + tables <= n; j += tables) {
        for (int t = 0; t < tables; ++t) take(t, terms[j + t]);
    }
    for (; j < n; ++j) take(0, terms[j]);
    special_ = special_ || special;
    not_negative_zero_ |= not_negative_zero;
}

void exact_accumulator::fold_bins() {
    for (auto& table : bins_) {
        for (int e = 0; e < 255; ++e) {
            if (table[e] != 0) add_shifted(total_, table[e], std::max(e, 1) - 1);
        }
        table.fill(0);
    }
}

exact_fixed_sum exact_accumulator::value() const {
    exact_fixed_sum sum;
    wide magnitude = total_;
    sum.negative = (magnitude[limbs - 1] >> 63) != 0;
    if (sum.negative) negate(magnitude);
    sum.magnitude = magnitude;
    return sum;
}

binary128 rounded_to_binary128(const exact_fixed_sum& sum, bool all_negative_zero) {
    constexpr int precision = 113;
    if (sum.is_zero()) return all_negative_zero ? -binary128(0) : binary128(0);
    const int width = sum.bit_width();
    int drop = std::max(width - precision, 0);
    unsigned __int128 q = sum.bits_from(drop) & ((static_cast<unsigned __int128>(1) << precision) - 1);
    if (drop > 0) {
        const bool half = sum.bit(drop - 1);
        bool below_half = false;
        for (int k = 0; k < drop - 1 && !below_half; ++k) below_half = sum.bit(k);
        if (half && (below_half || (q & 1) != 0)) ++q;
        if (q >> precision != 0) {
            q >>= 1;
            ++drop;
        }
    }
    const binary128 magnitude = static_cast<binary128>(q) * power_of_two<binary128>(exact_fixed_sum::unit_exponent + drop);
    return sum.negative ? -magnitude : magnitude;
}
