#include "engine/exact_ratio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/binary_parts.h"

// EVERY STEP EXACT
//
// a = n1 / d1 * 2^e1 and b = n2 / d2 * 2^e2, with e = min(e1, e2):
//   a + b = (n1 d2 2^(e1 - e) + n2 d1 2^(e2 - e)) / (d1 d2) * 2^e,
//   a * b = (n1 n2) / (d1 d2) * 2^(e1 + e2),
//   a / b = (n1 d2) / (d1 n2) * 2^(e1 - e2),
// and a and b compare as n1 d2 2^(e1 - e) and n2 d1 2^(e2 - e): integer
// products, shifts and additions, each checked to fit (fitted below), so
// each is the exact integer.
//
// ROUNDING ONCE
//
// For a = n / d * 2^e with n > 0: with w(x) the bit width, n / d lies in
// (2^(w(n) - w(d) - 1), 2^(w(n) - w(d) + 1)), so for t = 62 - (w(n) - w(d))
// the integer q = floor(n 2^t / d) lies in [2^61, 2^63): 62 or 63 bits, more
// than binary64's 53 and the rounding bit. The long division below forms q
// bit by bit and leaves the remainder r = n 2^t - q d (0 <= r < d), so
// a = (q + r / d) * 2^(e - t) with r / d in [0, 1), not zero exactly when
// r is not. Rounding q to 53 bits (fewer below 2^-1022, none below 2^-1074)
// with the bits dropped and r != 0 as the sticky part is rounding a itself:
// the dropped part is above, at or below half a unit exactly as a's is.
namespace {

using natural = wide_integer<exact_ratio::limbs>;
constexpr int natural_bits = 64 * static_cast<int>(exact_ratio::limbs);

// A result wider than the ratios' integers: a formula beyond what the
// figures were sized for (exact_ratio.h), never a value of the data.
void fits(int width) {
    if (width > natural_bits) std::abort();
}

natural times(const natural& a, const natural& b) {
    if (bit_width(a) != 0 && bit_width(b) != 0) fits(bit_width(a) + bit_width(b));
    return product(a, b);
}

natural shifted(const natural& a, int k) {
    if (bit_width(a) != 0) fits(bit_width(a) + k);
    return shifted_left<exact_ratio::limbs>(a, k);
}

// n1 d2 2^(e1 - e) and n2 d1 2^(e2 - e): a and b over one denominator.
struct aligned {
    natural a, b;
    int exponent;
};

aligned align(const exact_ratio& a, const exact_ratio& b) {
    const int e = std::min(a.exponent, b.exponent);
    return {shifted(times(a.numerator, b.denominator), a.exponent - e),
            shifted(times(b.numerator, a.denominator), b.exponent - e), e};
}

// (q + f) * 2^e, 0 <= f < 1, f > 0 exactly when `sticky`, rounded to
// binary64; q has at least 54 bits.
double rounded(std::uint64_t q, bool sticky, int e) {
    const int width = static_cast<int>(std::bit_width(q));
    const int lowest = std::max(e + width - 53, -1074);  // the exponent of the result's last bit
    const int drop = lowest - e;                          // > 0
    const auto bit = [q](int k) { return k < 64 && ((q >> k) & 1) != 0; };
    const bool below_half = sticky || (drop > 1 && (drop - 1 >= 64 || (q & ((std::uint64_t{1} << (drop - 1)) - 1)) != 0));
    std::uint64_t kept = drop >= 64 ? 0 : q >> drop;
    if (bit(drop - 1) && (below_half || (kept & 1) != 0)) ++kept;
    // kept <= 2^53: exact in binary64, and its product by 2^lowest is exact
    // or, from 2^1024 on, the infinity (ldexp rounds as the arithmetic does).
    return std::ldexp(static_cast<double>(kept), lowest);
}

}  // namespace

exact_ratio ratio_of(unsigned __int128 k, int exponent) {
    exact_ratio r;
    r.numerator[0] = static_cast<std::uint64_t>(k);
    r.numerator[1] = static_cast<std::uint64_t>(k >> 64);
    r.exponent = exponent;
    return r;
}

exact_ratio magnitude_of(double x) {
    const auto parts = decompose(x);
    if (parts.kind != value_class::finite) return {};
    return ratio_of(parts.significand, parts.exponent);
}

exact_ratio operator+(const exact_ratio& a, const exact_ratio& b) {
    aligned both = align(a, b);
    fits(std::max(bit_width(both.a), bit_width(both.b)) + 1);
    add(both.a, both.b);
    exact_ratio r;
    r.numerator = both.a;
    r.denominator = times(a.denominator, b.denominator);
    r.exponent = both.exponent;
    return r;
}

exact_ratio operator*(const exact_ratio& a, const exact_ratio& b) {
    exact_ratio r;
    r.numerator = times(a.numerator, b.numerator);
    r.denominator = times(a.denominator, b.denominator);
    r.exponent = a.exponent + b.exponent;
    return r;
}

exact_ratio operator/(const exact_ratio& a, const exact_ratio& b) {
    exact_ratio r;
    r.numerator = times(a.numerator, b.denominator);
    r.denominator = times(a.denominator, b.numerator);
    r.exponent = a.exponent - b.exponent;
    return r;
}

exact_ratio scaled(exact_ratio a, int k) {
    a.exponent += k;
    return a;
}

bool is_zero(const exact_ratio& a) { return bit_width(a.numerator) == 0; }

int compare(const exact_ratio& a, const exact_ratio& b) {
    if (is_zero(a) || is_zero(b)) return is_zero(a) == is_zero(b) ? 0 : is_zero(a) ? -1 : 1;
    const aligned both = align(a, b);
    return compare_magnitudes(both.a, both.b);
}

double to_binary64(const exact_ratio& a) {
    if (is_zero(a)) return 0.0;
    const int t = 62 - (bit_width(a.numerator) - bit_width(a.denominator));
    natural rest = t >= 0 ? shifted(a.numerator, t) : a.numerator;
    const natural d = t >= 0 ? a.denominator : shifted(a.denominator, -t);
    std::uint64_t q = 0;
    for (int i = 62; i >= 0; --i) {
        const natural part = shifted(d, i);
        if (compare_magnitudes(rest, part) >= 0) {
            subtract(rest, part);
            q |= std::uint64_t{1} << i;
        }
    }
    return rounded(q, bit_width(rest) != 0, a.exponent - t);
}
