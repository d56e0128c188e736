#include "engine/exact_fixed_sum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/binary_parts.h"
#include "engine/wide_integer.h"

// ROUNDING ONCE
//
// The magnitude M, of w significant bits, is the exact sum in units of
// 2^-149. Rounded to p bits with no bit below 2^e_min, the result keeps the
// bits of M from d = max(w - p, e_min + 149, 0) up: q = floor(M / 2^d), below
// 2^p. q is rounded up when the bits dropped exceed half a unit of q, or equal
// it and q is odd (to nearest, ties to even); a q that reaches 2^p by that
// becomes 2^(p-1) with d one higher. The result is q * 2^(d - 149), and the
// one rounding is that of q.
//
// Into a format: q < 2^p converts exactly to any format of at least p bits,
// and its product by a power of two within the format's range is exact. For
// binary128 (p = 113), 2^(d - 149) is a normal binary128 number for every d
// here (binary128's normal range reaches 2^-16382). For binary32 (p = 24,
// e_min = -149), q * 2^(d - 149) is formed in binary64, exactly (binary64
// reaches 2^-1074), and is a binary32 number by construction, so the
// conversion to binary32 is exact, unless it is 2^128 or more: infinity.

namespace {

constexpr int unit = exact_fixed_sum::unit_exponent;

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

exact_fixed_sum fixed_sum_of(binary32 v) {
    exact_fixed_sum sum;
    const auto parts = decompose(v);
    sum.negative = parts.negative && parts.kind != value_class::zero;
    if (parts.kind == value_class::finite) {
        wide_integer<exact_fixed_sum::limb_count> m{};
        add_shifted(m, static_cast<std::int64_t>(parts.significand), parts.exponent - unit);
        sum.magnitude = m;
    }
    return sum;
}

bool fixed_sum_of(binary128 v, exact_fixed_sum& out) {
    const auto parts = decompose(v);
    if (parts.kind == value_class::zero) {
        out = exact_fixed_sum{};
        return true;
    }
    if (parts.kind != value_class::finite) return false;
    // |v| = significand * 2^exponent, significand below 2^113: shift the
    // significand to units of 2^-149, exactly when no set bit falls below.
    unsigned __int128 m = parts.significand;
    int shift = parts.exponent - unit;
    while (shift < 0) {
        if ((m & 1) != 0) return false;
        m >>= 1;
        ++shift;
    }
    if (shift + static_cast<int>(std::bit_width(m)) > 64 * exact_fixed_sum::limb_count - 1) return false;
    exact_fixed_sum sum;
    wide_integer<exact_fixed_sum::limb_count> w{};
    const auto low = static_cast<std::int64_t>(m & ((static_cast<unsigned __int128>(1) << 62) - 1));
    const auto middle = static_cast<std::int64_t>((m >> 62) & ((static_cast<unsigned __int128>(1) << 62) - 1));
    const auto high = static_cast<std::int64_t>(m >> 124);
    // The width check above leaves room for every set bit.
    add_shifted(w, low, shift);
    if (middle != 0) add_shifted(w, middle, shift + 62);
    if (high != 0) add_shifted(w, high, shift + 124);
    sum.magnitude = w;
    sum.negative = parts.negative;
    out = sum;
    return true;
}

exact_fixed_sum difference(const exact_fixed_sum& a, const exact_fixed_sum& b) {
    // Signed magnitudes as two's complement, added: exact while both are below
    // 2^382 (sums of binary32 terms stay below 2^339).
    auto as_signed = [](const exact_fixed_sum& x, bool flip) {
        wide_integer<exact_fixed_sum::limb_count> w = x.magnitude;
        if (x.negative != flip) negate(w);
        return w;
    };
    wide_integer<exact_fixed_sum::limb_count> d = as_signed(a, false);
    add(d, as_signed(b, true));
    exact_fixed_sum out;
    out.negative = (d.back() >> 63) != 0;
    if (out.negative) negate(d);
    out.magnitude = d;
    if (out.is_zero()) out.negative = false;
    return out;
}

rounded_fixed_sum rounded_to_precision(const exact_fixed_sum& sum, int precision, int min_exponent) {
    rounded_fixed_sum r{sum.negative, 0, unit};
    if (sum.is_zero()) return r;
    int drop = std::max({sum.bit_width() - precision, min_exponent - unit, 0});
    unsigned __int128 q = sum.bits_from(drop) & ((static_cast<unsigned __int128>(1) << precision) - 1);
    if (drop > 0) {
        const bool half = sum.bit(drop - 1);
        bool beyond_half = false;
        for (int k = 0; k < drop - 1 && !beyond_half; ++k) beyond_half = sum.bit(k);
        if (half && (beyond_half || (q & 1) != 0)) ++q;
        if (q >> precision != 0) {
            q >>= 1;
            ++drop;
        }
    }
    r.significand = q;
    r.exponent = unit + drop;
    return r;
}

double to_binary64(const exact_fixed_sum& sum, int scale) {
    const rounded_fixed_sum r = rounded_to_precision(sum, 53, -1074 - scale);
    const double magnitude = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(r.significand)), r.exponent + scale);
    return r.negative ? -magnitude : magnitude;
}

binary128 rounded_to_binary128(const exact_fixed_sum& sum, bool all_negative_zero) {
    if (sum.is_zero()) return all_negative_zero ? -binary128(0) : binary128(0);
    const rounded_fixed_sum r = rounded_to_precision(sum, 113, unit);
    const binary128 magnitude = static_cast<binary128>(r.significand) * power_of_two<binary128>(r.exponent);
    return r.negative ? -magnitude : magnitude;
}

binary32 rounded_to_binary32(const exact_fixed_sum& sum) {
    const rounded_fixed_sum r = rounded_to_precision(sum, 24, unit);
    // q * 2^exponent in binary64: exact (see above).
    const double magnitude = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(r.significand)), r.exponent);
    const binary32 v = magnitude < 0x1p128 ? static_cast<binary32>(magnitude) : std::numeric_limits<binary32>::infinity();
    return r.negative ? -v : v;
}
