// The operations of a format in any rounding mode, each the exact result
// rounded once (exact_rounding.h): a + b and a - b of numbers held in a
// hardware type T (binary32, binary64, binary128) and 1 / d, for any format
// whose numbers are among T's. Why each exact result is what is handed to
// the rounding:
//  * a + b: x = a + b to nearest in T and TwoSum's error y (Knuth; exact in
//    any binary format to nearest, wherever x does not overflow, subnormal
//    results included) give a + b = x + y exactly, x the nearest: the cut of
//    a sum held as two numbers. Where x overflowed T, both operands are
//    within a factor 2^(P+1) of T's largest number (the smaller is at least
//    T's overflow threshold less its largest finite number, 2^(e_max - P)
//    with P T's precision), so their sum has at most 2P + 3 bits and is
//    exact in the next wider type (binary32's in binary64: 51 <= 53 bits;
//    binary64's in binary128: 109 <= 113); binary128 holds the sums of the
//    companion's binary64 terms far inside its range. An exact zero takes
//    its sign by the mode (exact_zero_is_negative); NaNs and infinite
//    operands give what every mode gives.
//  * 1 / d, d = M 2^k >= 1: 1/d = 2^-k / M, and at the spacing 2^unit of
//    the format there, q = floor(2^E / M) with E = -k - unit and the
//    fraction r / M, r = 2^E mod M: integers (E <= p - 1 + the bits of M
//    <= 106 for binary64), long division for the fraction's words.
#pragma once

#include <cmath>
#include <limits>

#include "compare/formats/exact_rounding.h"
#include "engine/two_sum.h"

// The type a sum of two numbers of T is exact in where it overflows T.
template <class T>
struct overflow_type;
template <>
struct overflow_type<binary32> {
    using type = double;
};
template <>
struct overflow_type<double> {
    using type = binary128;
};

// a + b where x = a + b to nearest is not finite: a NaN or an infinite
// operand gives what every mode gives; an overflow of T is rounded from the
// exact sum in the wider type.
template <rounding_mode Mode, class T, class Draws>
[[gnu::noinline]] T rounded_sum_beyond(T a, T b, T x, const format_facts& t, Draws& draws) {
    if (is_nan_value(x) || !is_finite_value(a) || !is_finite_value(b)) return x;
    if constexpr (requires { typename overflow_type<T>::type; }) {
        using W = typename overflow_type<T>::type;
        return static_cast<T>(rounded_value<Mode>(static_cast<W>(a) + static_cast<W>(b), t, draws));
    } else {
        SUMERR_REQUIRE(false);  // binary128 never overflows on the companion's sums
        return x;
    }
}

// a + b rounded once to the format `t` in the mode, a and b numbers of it
// held in T.
template <rounding_mode Mode, class T, class Draws>
SUMERR_ROUNDING_STEP T rounded_sum(T a, T b, const format_facts& t, Draws& draws) {
    const T x = a + b;
    if (x == 0) {
        // Exact: a nonzero sum of numbers of T is at least T's smallest
        // subnormal. Both zeros of one sign keep it; otherwise the mode's.
        if constexpr (exact_zero_is_negative(Mode)) {
            const bool both_positive_zeros = a == 0 && b == 0 && !is_negative(a) && !is_negative(b);
            return both_positive_zeros ? x : -T(0);
        }
        return x;
    }
    if (!is_finite_value(x)) return rounded_sum_beyond<Mode>(a, b, x, t, draws);
    two_part_fraction<significand_integer<T>> fraction;
    const exact_cut c = cut_of_sum(x, two_sum_error(a, b, x), t, fraction);
    return rounded_cut<Mode, T>(c, fraction, t, draws);
}

template <rounding_mode Mode, class T, class Draws>
SUMERR_ROUNDING_STEP T rounded_difference(T a, T b, const format_facts& t, Draws& draws) {
    return rounded_sum<Mode>(a, -b, t, draws);
}

// 1 / d rounded once to the format `t` in the mode, d >= 1 a number of it
// held in T (or an infinity: 1 / inf = +0 in every mode; or a NaN, e4m3's
// i beyond its range: NaN).
template <rounding_mode Mode, class T, class Draws>
T rounded_reciprocal(T d, const format_facts& t, Draws& draws) {
    if (is_nan_value(d)) return d;
    if (!is_finite_value(d)) return T(0);
    const auto parts = parts_of(d);
    const uint128 m = parts.significand;
    const int width = bit_width_of(m);
    const bool power_of_two = (m & (m - 1)) == 0;
    // 2^top <= 1/d < 2^(top + 1).
    const int top = -parts.exponent - width + (power_of_two ? 1 : 0);
    exact_cut c;
    c.unit = std::max(top - t.precision + 1, t.subnormal_exponent());
    const int e = -parts.exponent - c.unit;
    SUMERR_REQUIRE(d >= 1 && e >= 0 && e < 128 && width <= 64);
    const uint128 n = uint128{1} << e;
    c.q = n / m;
    const quotient_fraction fraction{n % m, m};
    c.first = fraction.word(1);
    return rounded_cut<Mode, T>(c, fraction, t, draws);
}
