// An exact real number rounded once to a binary format in any rounding mode,
// from what is known of it exactly: the one rounding every operation of a
// mode the hardware does not round in takes (its + and -, the series'
// 1 / F(i), a wider value narrowed, a binary64 value into a narrow format).
//
// THE CUT
//
// A nonzero real v with 2^top <= |v| < 2^(top + 1) lies between two numbers
// of a format of p bits and exponents e_min .. e_max, whose spacing there is
// 2^unit, unit = max(top - p + 1, e_min - p + 1) (the subnormals' spacing
// below 2^e_min): |v| = (q + f) 2^unit with the integer q < 2^p, the lower
// neighbour's significand, and the dropped fraction 0 <= f < 1. Every mode
// decides from q's parity, v's sign and f alone whether the result is q or
// q + 1 units: the deterministic modes from f's first bit and whether any
// bit below it is set (rounding_mode.h), the stochastic ones by comparing f
// with random bits (stochastic_up, below). So a rounding needs f's binary
// digits, and only as far as the decision reads them: its first 64 bits and
// whether any bit is set below those (the cut), and for the rare
// comparison those leave undecided, further words of 64 bits, each of them
// exact (the fractions below).
//
// A result of q + 1 = 2^p units is 2^(p-1) units of the next binade: the same
// number. The result overflows when its magnitude, rounded so (as if the
// exponent had no bound), reaches 2^(e_max + 1) (IEEE 754, 7.4), or in a
// format without infinities (e4m3) exceeds its largest finite number (the
// pattern IEEE's layout would give (2^p - 1) 2^(e_max - p + 1) is its NaN);
// what it is then is the mode's (overflows_to_infinity): where the mode
// goes to an infinity, a format without one gives its NaN
// (narrow_rounding.h's beyond_largest_finite says why), and otherwise the
// largest finite number.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/formats/number_format.h"
#include "compare/formats/random_draws.h"
#include "compare/formats/rounding_mode.h"

using uint128 = unsigned __int128;

// The number of significant bits of m (0 for 0).
constexpr int bit_width_of(uint128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(m));
}

// The operations below are small and stand in every method's loop: they
// are inlined where they are used, but the rare ones (a comparison the
// first word leaves open, an overflow), which are called.
#define SUMERR_ROUNDING_STEP [[gnu::always_inline]] inline

// The unsigned integer a significand of T is handled in: 64 bits for
// binary32 and binary64, 128 for binary128.
template <class T>
using significand_integer = std::conditional_t<sizeof(T) <= 8, std::uint64_t, uint128>;

// The class and sign of a value of any of the hardware types, binary128
// included (whose <cmath> classifications are not the standard's), from its
// bits.
template <class T>
SUMERR_ROUNDING_STEP bool is_finite_value(T x) {
    using layout = binary_layout<T>;
    return ((bits_of(x) >> layout::fraction_bits) & layout::max_biased) != layout::max_biased;
}
template <class T>
SUMERR_ROUNDING_STEP bool is_nan_value(T x) {
    using layout = binary_layout<T>;
    return !is_finite_value(x) && (bits_of(x) & layout::fraction_mask) != 0;
}
template <class T>
SUMERR_ROUNDING_STEP bool is_negative(T x) {
    return (bits_of(x) & binary_layout<T>::sign_bit) != 0;
}

// A finite nonzero x = (-1)^negative significand 2^exponent, from its bits
// (decompose's, without its classes).
template <class T>
struct finite_parts {
    bool negative;
    significand_integer<T> significand;
    int exponent;
};
template <class T>
SUMERR_ROUNDING_STEP finite_parts<T> parts_of(T x) {
    using layout = binary_layout<T>;
    const auto b = bits_of(x);
    const int biased = static_cast<int>((b >> layout::fraction_bits) & layout::max_biased);
    const significand_integer<T> fraction = b & layout::fraction_mask;
    return {(b & layout::sign_bit) != 0, biased == 0 ? fraction : fraction | layout::hidden_bit,
            layout::min_exponent + (biased == 0 ? 0 : biased - 1)};
}

// floor(m 2^shift) mod 2^64, and whether m 2^shift has a fractional part:
// the 64 bits of m that a window at `shift` sees.
struct window_bits {
    std::uint64_t word;
    bool rest;
};
template <class I>
SUMERR_ROUNDING_STEP constexpr window_bits window(I m, int shift) {
    constexpr int width = 8 * sizeof(I);
    if (shift >= 0) return {shift >= width ? 0 : static_cast<std::uint64_t>(m << shift), false};
    const int r = -shift;
    if (r >= width) return {0, m != 0};
    return {static_cast<std::uint64_t>(m >> r), (m & ((I{1} << r) - 1)) != 0};
}

// Word k (k >= 1) of a fraction's binary digits, floor(f 2^(64 k)) mod 2^64,
// and whether any digit follows it (f 2^(64 k) is no integer).
struct fraction_word {
    std::uint64_t word;
    bool more;
};

// A number cut at its format's spacing (above): |v| = (q + f) 2^unit.
struct exact_cut {
    bool negative = false;
    uint128 q = 0;
    int unit = 0;
    fraction_word first{0, false};  // word 1 of f

    bool exact() const { return first.word == 0 && !first.more; }
    dropped_bits dropped() const { return {(first.word >> 63) != 0, (first.word << 1) != 0 || first.more}; }
};

// A fraction whose digits end within its first word (the cut says it has no more).
struct no_further_words {
    fraction_word word(int) const { return {0, false}; }
};

// THE FRACTION OF A SUM HELD AS TWO NUMBERS
//
// f = d 2^-s + sigma lambda, with the integer d < 2^s (d >= 1 where sigma is
// -1), sigma = +-1 and 0 <= lambda < 2^-s (lambda = m 2^(e - 64) for an
// integer m, given by m and e): the digits of d, then those of lambda below
// them. Word k takes the window of each part: A = floor(d 2^(64k - s)) and
// L = floor(lambda 2^(64 k)), both mod 2^64. With sigma = +1 the parts never
// overlap (lambda lies below d's last unit), so the word is A + L and digits
// follow where either part has more. With sigma = -1, f 2^(64 k) =
// d 2^(64k - s) - lambda 2^(64 k): where the first is an integer, its floor
// is A - ceil(lambda 2^(64 k)) = A - L - (lambda has digits beyond), all mod
// 2^64 (the true value is not negative, so the wrap is exact); where d
// itself has digits beyond the window (64 k < s), lambda 2^(64 k) lies below
// half of d's unit there, so the floor is A, and digits follow.
template <class I = uint128>
struct two_part_fraction {
    I d = 0;
    int s = 0;
    I m = 0;
    int e = 0;  // lambda 2^(64 k) = m 2^(e + 64 (k - 1))
    bool subtract = false;

    SUMERR_ROUNDING_STEP fraction_word word(int k) const {
        const window_bits a = window(d, 64 * k - s);
        const window_bits l = window(m, e + 64 * (k - 1));
        if (!subtract) return {a.word + l.word, a.rest || l.rest};
        return {a.word - (a.rest ? 0 : l.word + (l.rest ? 1 : 0)), a.rest || l.rest};
    }
};

// THE FRACTION OF A QUOTIENT
//
// f = r / m (0 <= r < m <= 2^64), by long division: each word is the next 64
// quotient digits, floor(r 2^64 / m), r taking the remainder; r 2^64 < 2^128.
struct quotient_fraction {
    uint128 r = 0;
    uint128 m = 1;

    fraction_word word(int k) const {
        uint128 rest = r;
        std::uint64_t w = 0;
        for (int j = 0; j < k; ++j) {
            const uint128 scaled = rest << 64;
            w = static_cast<std::uint64_t>(scaled / m);
            rest = scaled % m;
        }
        return {w, rest != 0};
    }
};

// THE STOCHASTIC DECISION
//
// With every random bit (draws.bits == 0): up exactly when a uniform U in
// [0, 1) lies below f, so with probability f itself. U's binary digits are
// the stream's words, r_1 r_2 ..., compared with f's words w_1 w_2 ... in
// turn: the first pair that differ decides (r_k < w_k: U < f whatever
// follows; r_k > w_k: U > f); where f's digits end with every word equal, U
// >= f: down. Only r_1 comes from the stream itself; the rare comparisons
// it leaves open (r_1 = w_1 with f's digits going on: probability 2^-64)
// take r_2, r_3, ... from the draw's extra stream (random_draws::extra), so
// that every inexact rounding advances its stream by one word. An exact
// value draws nothing (it has no neighbour to go to): so a rounding's draws
// depend on the exact results alone, not on how a path found them (the
// wider sum's integer steps and its plain additions draw alike).
// With R random bits (1 to 64): up when f's first R bits and R random bits
// (the top of one word), added as R-bit integers, carry: with probability
// floor(f 2^R) / 2^R, the discarded part seen through R bits.
// stochastic-equal: an inexact value goes up when the word's top bit is
// set, with probability 1/2.
// The comparison from word 2 on, where word 1 of both is `w`.
template <class Fraction>
[[gnu::noinline]] bool beyond_first_word(const Fraction& fraction, const random_draws& draws) {
    random_draws more = draws.extra();
    for (int k = 2;; ++k) {
        const fraction_word f = fraction.word(k);
        const std::uint64_t rk = more.next();
        if (rk != f.word) return rk < f.word;
        if (!f.more) return false;
    }
}

template <rounding_mode Mode, class Fraction>
SUMERR_ROUNDING_STEP bool stochastic_up(const exact_cut& c, const Fraction& fraction, random_draws& draws) {
    if (c.exact()) return false;
    const std::uint64_t r = draws.next();
    if constexpr (Mode == rounding_mode::stochastic_equal) {
        return (r >> 63) != 0;
    } else {
        static_assert(Mode == rounding_mode::stochastic);
        const std::uint64_t w = c.first.word;
        if (draws.bits != random_bits_all) {
            const int drop = 64 - draws.bits;
            const std::uint64_t fr = w >> drop, rr = r >> drop;
            // fr + rr >= 2^R: the R-bit sum carries.
            return draws.bits == 64 ? fr + rr < fr : ((fr + rr) >> draws.bits) != 0;
        }
        if (r != w) return r < w;
        if (!c.first.more) return false;
        return beyond_first_word(fraction, draws);
    }
}

// Whether the cut value goes up to q + 1 units in the mode.
template <rounding_mode Mode, class Fraction, class Draws>
SUMERR_ROUNDING_STEP bool rounds_up_cut(const exact_cut& c, const Fraction& fraction, Draws& draws) {
    if constexpr (is_stochastic(Mode)) {
        return stochastic_up<Mode>(c, fraction, draws);
    } else {
        static_cast<void>(fraction);
        static_cast<void>(draws);
        return rounds_up(Mode, c.dropped(), (c.q & 1) != 0, c.negative);
    }
}

// q 2^unit in T, exactly: a number of T (q > 0 with at most T's precision
// of bits at or above T's subnormal spacing), or a zero of the sign.
template <class T>
SUMERR_ROUNDING_STEP T compose(bool negative, uint128 q, int unit) {
    using layout = binary_layout<T>;
    using bits = typename layout::bits;
    const bits sign = negative ? layout::sign_bit : bits{0};
    if (q == 0) return from_bits<T>(sign);
    const int width = bit_width_of(q);
    const int top = unit + width - 1;
    constexpr int min_normal = layout::min_exponent + layout::fraction_bits;  // the exponent of the smallest normal
    if (top < min_normal) {
        // A subnormal: the count of the smallest spacing.
        return from_bits<T>(sign | static_cast<bits>(q << (unit - layout::min_exponent)));
    }
    const bits significand = static_cast<bits>(q << (layout::fraction_bits + 1 - width));
    const bits biased = static_cast<bits>(top + layout::bias);
    return from_bits<T>(sign | (biased << layout::fraction_bits) | (significand & layout::fraction_mask));
}

// The largest finite number of a format, (2^p - 1) 2^(e_max - p + 1) (one
// spacing less without infinities), in T.
template <class T>
T largest_finite(const format_facts& t) {
    return compose<T>(false, static_cast<uint128>(t.largest_significand()), t.max_exponent - t.precision + 1);
}

// The cut value rounded in the mode to the format `t`, held in T (every
// number of t is one of T's); `overflowed`, where given, is set when the
// result overflowed (whatever the mode made of it).
// The infinity of T, from its bits (std::numeric_limits knows no binary128
// where it is GCC's __float128: its infinity() is 0 there).
template <class T>
T infinity_of(bool negative) {
    using layout = binary_layout<T>;
    using bits = typename layout::bits;
    return from_bits<T>((negative ? layout::sign_bit : bits{0}) |
                        static_cast<bits>(static_cast<bits>(layout::max_biased) << layout::fraction_bits));
}

// T's quiet NaN, from its bits (the same reason).
template <class T>
T quiet_nan_of() {
    using layout = binary_layout<T>;
    using bits = typename layout::bits;
    return from_bits<T>(static_cast<bits>(static_cast<bits>(layout::max_biased) << layout::fraction_bits) |
                        static_cast<bits>(bits{1} << (layout::fraction_bits - 1)));
}

// Beyond the range: the mode's infinity (a format without one: its NaN) or
// largest finite number.
template <rounding_mode Mode, class T>
[[gnu::noinline]] T overflowed_to(bool negative, const format_facts& t, bool* overflowed) {
    if (overflowed != nullptr) *overflowed = true;
    if (overflows_to_infinity(Mode, negative))
        return t.infinities ? infinity_of<T>(negative) : quiet_nan_of<T>();
    const T big = largest_finite<T>(t);
    return negative ? -big : big;
}

template <rounding_mode Mode, class T, class Fraction, class Draws>
SUMERR_ROUNDING_STEP T rounded_cut(const exact_cut& c, const Fraction& fraction, const format_facts& t, Draws& draws,
                                   bool* overflowed = nullptr) {
    uint128 q = c.q + (rounds_up_cut<Mode>(c, fraction, draws) ? 1 : 0);
    int unit = c.unit;
    if (q >> t.precision != 0) {
        q >>= 1;  // 2^p units: 2^(p-1) of the next binade
        ++unit;
    }
    // At the top binade (top = e_max) unit is e_max - p + 1, so q is the
    // significand the largest finite number's is compared with.
    const int top = unit + bit_width_of(q) - 1;
    if (q != 0 && (top > t.max_exponent || (top == t.max_exponent && q > static_cast<uint128>(t.largest_significand()))))
        return overflowed_to<Mode, T>(c.negative, t, overflowed);
    return compose<T>(c.negative, q, unit);
}

// THE CUT OF A SUM HELD AS TWO NUMBERS OF T
//
// v = hi + lo exactly, with hi = v rounded to nearest in T and lo the
// error (TwoSum's; 0 for a value exact in T), hi finite and not 0, and the
// format's numbers among T's (p at most T's precision, its range within
// T's). hi = M 2^e (M < 2^(P), T's P bits). v's leading bit is hi's, but
// where hi is a power of two and lo pulls v below it: v then lies below hi
// by at most a quarter of hi's spacing above (to nearest, hi is v's nearest,
// and the number below hi is half a spacing away), in the binade below. With
// unit = max(top - p + 1, e_min - p + 1), s = unit - e is at least -1 (it is
// -1 only where p = P and v falls below the power of two hi), and:
//  * q = floor(M / 2^s), d = M mod 2^s (s > 0), or q = M 2^-s, d = 0;
//  * lambda = |lo| / 2^unit: |lo| <= half of hi's spacing 2^e, so lambda <=
//    2^(-s-1), below d's unit 2^-s; and lambda = m_lo 2^(e_lo - unit).
// Where lo has hi's sign, f = d 2^-s + lambda; where it has the other,
// f = d 2^-s - lambda when d >= 1, and when d = 0 the value lies below q
// units: q - 1 and f = 1 - lambda (d = 1, s = 0). With v below a power of
// two, s = -1 gives q = 2^p, d = 0: the same borrow, q = 2^p - 1.
template <class T, class I>
SUMERR_ROUNDING_STEP exact_cut cut_of_sum(T hi, T lo, const format_facts& t, two_part_fraction<I>& fraction) {
    static_assert(std::is_same_v<I, significand_integer<T>>);
    const auto h = parts_of(hi);
    const bool negative = h.negative;
    const I m_hi = h.significand;
    const int width = bit_width_of(m_hi);
    const bool opposite = lo != 0 && is_negative(lo) != negative;
    const bool power_of_two = (m_hi & (m_hi - 1)) == 0;
    const int top = h.exponent + width - 1 - (opposite && power_of_two ? 1 : 0);
    exact_cut c;
    c.negative = negative;
    c.unit = std::max(top - t.precision + 1, t.subnormal_exponent());
    const int s = c.unit - h.exponent;
    if (s <= 0) {
        c.q = m_hi << -s;
        fraction.d = 0;
        fraction.s = 0;
    } else {
        constexpr int bits = 8 * sizeof(I);
        c.q = s >= bits ? 0 : m_hi >> s;
        fraction.d = s >= bits ? m_hi : m_hi & ((I{1} << s) - 1);
        fraction.s = s;
    }
    fraction.m = 0;
    fraction.e = 0;
    fraction.subtract = false;
    if (lo != 0) {
        const auto l = parts_of(lo);
        fraction.m = l.significand;
        fraction.e = l.exponent - c.unit + 64;
        fraction.subtract = opposite;
        if (opposite && fraction.d == 0) {
            --c.q;
            fraction.d = 1;
            fraction.s = 0;
        }
    }
    c.first = fraction.word(1);
    return c;
}

// A number of T rounded to the format: the cut of the sum x + 0 (an
// infinity, a NaN or a zero as it is).
template <rounding_mode Mode, class T, class Draws>
T rounded_value(T x, const format_facts& t, Draws& draws, bool* overflowed = nullptr) {
    if (!is_finite_value(x) || x == 0) return x;
    two_part_fraction<significand_integer<T>> fraction;
    const exact_cut c = cut_of_sum(x, T(0), t, fraction);
    return rounded_cut<Mode, T>(c, fraction, t, draws, overflowed);
}
