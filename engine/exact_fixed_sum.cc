#include "engine/exact_fixed_sum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/binary_parts.h"
#include "engine/wide_integer.h"

// ROUNDING ONCE
//
// The magnitude M, of w significant bits, is the exact sum in units of 2^u
// (u = -149 for the binary32 fixed point, -1074 for binary64's). Rounded to
// p bits with no bit below 2^e_min, the result keeps the bits of M from
// d = max(w - p, e_min - u, 0) up: q = floor(M / 2^d), below 2^p. q is rounded
// up when the bits dropped exceed half a unit of q, or equal it and q is odd
// (to nearest, ties to even); a q that reaches 2^p by that becomes 2^(p-1)
// with d one higher. The result is q * 2^(d + u), and the one rounding is
// that of q.
//
// Into a format: q < 2^p converts exactly to any format of at least p bits,
// and its product by a power of two within the format's range is exact. For
// binary128 (p = 113), 2^(d + u) is a normal binary128 number for every d
// here (binary128's normal range reaches 2^-16382 and beyond 2^16000, and
// both fixed points span 2^-1074 to 2^1102). For binary32 (p = 24,
// e_min = -149), q * 2^(d - 149) is formed in binary64, exactly (binary64
// reaches 2^-1074), and is a binary32 number by construction, so the
// conversion to binary32 is exact, unless it is 2^128 or more: infinity.
// For binary64 (p = 53, e_min = -1074), q * 2^(d + u) is exact where it is
// below 2^1024; from there IEEE 754 gives the infinity, and so does ldexp.

template <int U, std::size_t L>
bool fixed_point_sum<U, L>::is_zero() const {
    return std::all_of(magnitude.begin(), magnitude.end(), [](std::uint64_t limb) { return limb == 0; });
}

template <int U, std::size_t L>
int fixed_point_sum<U, L>::bit_width() const {
    for (std::size_t k = L; k-- > 0;) {
        if (magnitude[k] != 0) return 64 * static_cast<int>(k) + static_cast<int>(std::bit_width(magnitude[k]));
    }
    return 0;
}

template <int U, std::size_t L>
bool fixed_point_sum<U, L>::bit(int k) const {
    if (k < 0 || k >= 64 * static_cast<int>(L)) return false;
    return ((magnitude[static_cast<std::size_t>(k / 64)] >> (k % 64)) & 1) != 0;
}

template <int U, std::size_t L>
unsigned __int128 fixed_point_sum<U, L>::bits_from(int low) const {
    unsigned __int128 out = 0;
    for (int k = 0; k < 128; ++k) {
        if (bit(low + k)) out |= static_cast<unsigned __int128>(1) << k;
    }
    return out;
}

namespace {

// Any bit of the magnitude below bit k.
template <class Sum>
bool any_bit_below(const Sum& sum, int k) {
    const auto whole = static_cast<std::size_t>(std::clamp(k, 0, 64 * static_cast<int>(Sum::limb_count)) / 64);
    for (std::size_t j = 0; j < whole; ++j)
        if (sum.magnitude[j] != 0) return true;
    const int rest = k - 64 * static_cast<int>(whole);
    return rest > 0 && whole < Sum::limb_count && (sum.magnitude[whole] & ((std::uint64_t{1} << rest) - 1)) != 0;
}

}  // namespace

exact_fixed_sum fixed_sum_of(binary32 v) {
    exact_fixed_sum sum;
    const auto parts = decompose(v);
    sum.negative = parts.negative && parts.kind != value_class::zero;
    if (parts.kind == value_class::finite) {
        wide_integer<exact_fixed_sum::limb_count> m{};
        add_shifted(m, static_cast<std::int64_t>(parts.significand), parts.exponent - exact_fixed_sum::unit_exponent);
        sum.magnitude = m;
    }
    return sum;
}

template <class Sum>
bool fixed_sum_of(binary128 v, Sum& out) {
    const auto parts = decompose(v);
    if (parts.kind == value_class::zero) {
        out = Sum{};
        return true;
    }
    if (parts.kind != value_class::finite) return false;
    // |v| = significand * 2^exponent, significand below 2^113: shift the
    // significand to units of the fixed point, exactly when no set bit falls
    // below.
    unsigned __int128 m = parts.significand;
    int shift = parts.exponent - Sum::unit_exponent;
    while (shift < 0) {
        if ((m & 1) != 0) return false;
        m >>= 1;
        ++shift;
    }
    if (shift + static_cast<int>(std::bit_width(m)) > 64 * static_cast<int>(Sum::limb_count) - 1) return false;
    Sum sum;
    wide_integer<Sum::limb_count> w{};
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

binary64_fixed_sum widened(const exact_fixed_sum& sum) {
    binary64_fixed_sum out;
    out.negative = sum.negative;
    out.magnitude = shifted_left<binary64_fixed_sum::limb_count>(
        sum.magnitude, exact_fixed_sum::unit_exponent - binary64_fixed_sum::unit_exponent);
    return out;
}

template <class Sum>
Sum difference(const Sum& a, const Sum& b) {
    // Signed magnitudes as two's complement, added: exact while both are below
    // 2^(64 L - 2).
    auto as_signed = [](const Sum& x, bool flip) {
        wide_integer<Sum::limb_count> w = x.magnitude;
        if (x.negative != flip) negate(w);
        return w;
    };
    wide_integer<Sum::limb_count> d = as_signed(a, false);
    add(d, as_signed(b, true));
    Sum out;
    out.negative = (d.back() >> 63) != 0;
    if (out.negative) negate(d);
    out.magnitude = d;
    if (out.is_zero()) out.negative = false;
    return out;
}

template <class Sum>
truncated_fixed_sum truncated_to_precision(const Sum& sum, int precision, int min_exponent) {
    constexpr int unit = Sum::unit_exponent;
    truncated_fixed_sum t{{sum.negative, 0, unit}, false, false};
    if (sum.is_zero()) return t;
    const int drop = std::max({sum.bit_width() - precision, min_exponent - unit, 0});
    t.kept.significand = sum.bits_from(drop) & ((static_cast<unsigned __int128>(1) << precision) - 1);
    t.kept.exponent = unit + drop;
    if (drop > 0) {
        t.half_dropped = sum.bit(drop - 1);
        t.more_dropped = any_bit_below(sum, drop - 1);
    }
    return t;
}

rounded_fixed_sum rounded_up(const truncated_fixed_sum& t, bool up, int precision) {
    rounded_fixed_sum r = t.kept;
    if (!up) return r;
    ++r.significand;
    if (r.significand >> precision != 0) {
        r.significand >>= 1;
        ++r.exponent;
    }
    return r;
}

template <class Sum>
rounded_fixed_sum rounded_to_precision(const Sum& sum, int precision, int min_exponent) {
    const truncated_fixed_sum t = truncated_to_precision(sum, precision, min_exponent);
    return rounded_up(t, t.half_dropped && (t.more_dropped || (t.kept.significand & 1) != 0), precision);
}

template <class Sum>
double to_binary64(const Sum& sum, int scale) {
    const rounded_fixed_sum r = rounded_to_precision(sum, 53, -1074 - scale);
    const double magnitude = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(r.significand)), r.exponent + scale);
    return r.negative ? -magnitude : magnitude;
}

template <class Sum>
binary128 rounded_to_binary128(const Sum& sum, bool all_negative_zero) {
    if (sum.is_zero()) return all_negative_zero ? -binary128(0) : binary128(0);
    const rounded_fixed_sum r = rounded_to_precision(sum, 113, Sum::unit_exponent);
    const binary128 magnitude = static_cast<binary128>(r.significand) * power_of_two<binary128>(r.exponent);
    return r.negative ? -magnitude : magnitude;
}

binary32 rounded_to_binary32(const exact_fixed_sum& sum) {
    const rounded_fixed_sum r = rounded_to_precision(sum, 24, exact_fixed_sum::unit_exponent);
    // q * 2^exponent in binary64: exact (see above).
    const double magnitude = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(r.significand)), r.exponent);
    const binary32 v = magnitude < 0x1p128 ? static_cast<binary32>(magnitude) : std::numeric_limits<binary32>::infinity();
    return r.negative ? -v : v;
}

// Both fixed points.
#define SUMERR_FIXED_POINT(Sum)                                                   \
    template struct fixed_point_sum<Sum::unit_exponent, Sum::limb_count>;         \
    template bool fixed_sum_of<Sum>(binary128, Sum&);                             \
    template Sum difference<Sum>(const Sum&, const Sum&);                         \
    template rounded_fixed_sum rounded_to_precision<Sum>(const Sum&, int, int);   \
    template truncated_fixed_sum truncated_to_precision<Sum>(const Sum&, int, int); \
    template double to_binary64<Sum>(const Sum&, int);                            \
    template binary128 rounded_to_binary128<Sum>(const Sum&, bool);
SUMERR_FIXED_POINT(exact_fixed_sum)
SUMERR_FIXED_POINT(binary64_fixed_sum)
#undef SUMERR_FIXED_POINT
