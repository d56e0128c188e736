#include "recio/convert/decimal_digits.h"

#include <algorithm>
#include <cstdint>

#include "recio/convert/big_natural.h"

namespace {

int bit_length(unsigned __int128 x) {
    int n = 0;
    for (; x != 0; x >>= 1) ++n;
    return n;
}

// -1, 0 or +1 as v is below, equal to or above 10^p. With 10^p = 5^p 2^p,
// every negative power moves to the other side, so both sides are integers:
// m 5^max(-p,0) 2^max(e-p,0)  against  5^max(p,0) 2^max(p-e,0).
int compare_with_power_of_ten(const binary_magnitude& v, int p) {
    big_natural left(v.significand);
    left.multiply_by_power_of_5(std::max(-p, 0));
    left.shift_left(std::max(v.exponent - p, 0));
    big_natural right(1);
    right.multiply_by_power_of_5(std::max(p, 0));
    right.shift_left(std::max(p - v.exponent, 0));
    return compare(left, right);
}

}  // namespace

int decimal_exponent(const binary_magnitude& v) {
    // 2^b <= v < 2^(b+1), so u is floor(b log10 2) + 1 or one more. The
    // estimate takes log10 2 as a 32-bit fraction rounded towards zero for
    // b >= 0 and away from zero below: it never exceeds floor(b log10 2), so
    // counting up from it finds u.
    const std::int64_t b = v.exponent + bit_length(v.significand) - 1;
    const std::int64_t log10_2_fraction = b >= 0 ? 1292913986 : 1292913987;  // log10 2 = 1292913986.28 / 2^32
    int u = static_cast<int>((b * log10_2_fraction) >> 32) + 1;
    while (compare_with_power_of_ten(v, u) >= 0) ++u;
    return u;
}

// v / 10^q = m 5^(-q) 2^(e-q). With k >= 1 and e - q + k >= 0, build T with
// v / 10^q = (T + t) / 2^k, 0 <= t < 1, `inexact` telling t > 0:
//   q <= 0: T = m 5^(-q) 2^(e-q+k), exact;
//   q > 0:  T = floor(m 2^(e-q+k) / 5^q).
// The integer part is then T >> k, bit k-1 of T is the half, and the bits
// below it together with `inexact` tell whether the rest is above the half.
std::string round_at_decimal_position(const binary_magnitude& v, int position) {
    const int q = position;
    const int k = std::max(1, q - v.exponent);
    big_natural t(v.significand);
    bool inexact = false;
    if (q <= 0) t.multiply_by_power_of_5(-q);
    t.shift_left(v.exponent - q + k);
    if (q > 0) inexact = t.divide_by_power_of_5(q);

    const bool half = t.bit(k - 1);
    const bool above_half = inexact || t.any_bit_below(k - 1);
    t.shift_right(k);
    // ties go to the even digit
    if (half && (above_half || t.bit(0))) t.increment();
    return t.to_decimal();
}

significant_digits round_to_significant(const binary_magnitude& v, int exponent, int count) {
    std::string digits = round_at_decimal_position(v, exponent - count);
    // 10^(count-1) <= the rounded integer <= 10^count: one digit more only when
    // it carried to 10^count
    if (static_cast<int>(digits.size()) > count) {
        digits.pop_back();
        return {digits, exponent + 1};
    }
    return {digits, exponent};
}
