// A running sum in binary128 of binary64 terms, every addition rounded once
// to binary128 in a rounding mode (to nearest, ties to even, as
// `sum = sum + (binary128)term` gives it); and the same for any pair of
// formats where the wider one's own addition is quick enough
// (plain_running_sum), or where the mode is not the hardware's
// (mode_running_sum).
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "base/evaluation.h"
#include "compare/methods/exact_operations.h"
#include "compare/formats/number_format.h"
#include "compare/formats/rounding_mode.h"

// The facts of the format a hardware type holds.
template <class W>
constexpr const format_facts& facts_of_type() {
    if constexpr (std::is_same_v<W, binary32>) {
        return binary32_facts;
    } else if constexpr (std::is_same_v<W, double>) {
        return binary64_facts;
    } else {
        static_assert(std::is_same_v<W, binary128>);
        return binary128_facts;
    }
}

// The sum in W, each term widened exactly and added by W's addition in the
// mode: to nearest (the hardware's mode) W's own, elsewhere the exact sum
// rounded once (exact_operations.h). No shortcut, so the switch changes
// nothing.
template <class W, rounding_mode Mode = hardware_mode>
struct mode_running_sum {
    W d = 0;

    explicit mode_running_sum(evaluation = evaluation::shortcuts) {}

    template <class V>
    void start(V x) {
        d = static_cast<W>(x);
    }
    template <class V, class Draws>
    void add(V x, Draws& draws) {
        if constexpr (Mode == hardware_mode) {
            d = d + static_cast<W>(x);
        } else {
            d = rounded_sum<Mode>(d, static_cast<W>(x), facts_of_type<W>(), draws);
        }
    }
    W value() const { return d; }
};
template <class W>
using plain_running_sum = mode_running_sum<W>;

// WHY THE INTEGER STEPS GIVE BINARY128'S OWN SUM
//
// A normal binary128 value is (-1)^s N 2^u with the integer N in [2^112,
// 2^113); a normal binary64 term is (-1)^t B 2^v with B in [2^52, 2^53). The
// sum keeps s, N and u. When 0 <= v - u <= 60 the term is T 2^u with the
// integer T = B 2^(v - u) < 2^113, and the exact sum is (-1)^s M 2^u with:
//  * t = s: M = N + T, in [2^112, 2^114). Below 2^113, M 2^u is a binary128
//    number, so the rounded sum is M 2^u itself. From 2^113 on, the binary128
//    numbers there are the multiples of 2^(u+1): with M = 2q + r (r = 0 or
//    1), M 2^u is q 2^(u+1) when r = 0, and lies halfway between q 2^(u+1)
//    and (q + 1) 2^(u+1) when r = 1: a tie, to the even one of q and q + 1.
//    q + 1 stays below 2^113: T <= (2^53 - 1) 2^60, so M <= 2^114 - 2^60 - 1
//    and q <= 2^113 - 2^59 - 1; the new N is in [2^112, 2^113) with u + 1.
//  * t != s and T <= N: M = N - T; from 2^112 on M 2^u is again a binary128
//    number, the rounded sum itself.
// Every other case (a term below 2^u, at or above 2^(u+61), subnormal, zero,
// infinite or NaN; a sum that is zero, infinite or NaN; a difference below
// 2^112 2^u or of the other sign) takes binary128's own addition, the plain
// path. u stays within binary128's normal range: sums of binary64 terms lie
// between 2^-1074 and 2^1024 times the count.
// The terms of a series keep the sum in one binade for long stretches (and
// its lowest bit far below theirs), so nearly every term takes an integer step.
//
// With shortcuts it takes the integer steps where they are exact; term by
// term, binary128's own addition for every term (a library call of about
// 50 ns where binary128 has no hardware), the plain path the integer steps
// are held against.
//
// Modes the argument covers: every mode. Every step above is exact but the
// one of M = 2q + 1, whose dropped part is exactly half a unit of q with
// nothing below it, and that is what the mode is asked (rounds_up, or the
// stochastic decision on the fraction 1/2). The plain path is binary128's
// own addition to nearest (the hardware's mode: GCC's library follows it),
// and in every other mode the exact sum rounded once (exact_operations.h).
template <rounding_mode Mode>
class basic_binary128_running_sum {
public:
    explicit basic_binary128_running_sum(evaluation how = evaluation::shortcuts)
        : integer_steps_(how == evaluation::shortcuts) {}

    evaluation how() const { return integer_steps_ ? evaluation::shortcuts : evaluation::term_by_term; }

    void start(double x) { set(static_cast<binary128>(x)); }
    template <class Draws>
    void add(double x, Draws& draws) {
        if (integer_steps_ && in_parts_ && added_in_parts(x, draws)) return;
        if constexpr (Mode == hardware_mode) {
            set(value() + static_cast<binary128>(x));
        } else {
            set(rounded_sum<Mode>(value(), static_cast<binary128>(x), binary128_facts, draws));
        }
    }
    void add(double x)
        requires(!is_stochastic(Mode))
    {
        no_draws none;
        add(x, none);
    }
    binary128 value() const {
        if (!in_parts_) return other_;
        using layout = binary_layout<binary128>;
        const unsigned __int128 biased = static_cast<unsigned __int128>(u_ + layout::bias + layout::fraction_bits);
        return from_bits<binary128>((negative_ ? layout::sign_bit : 0) | (biased << layout::fraction_bits) |
                                    (n_ & layout::fraction_mask));
    }

private:
    static constexpr unsigned __int128 one = 1;

    template <class Draws>
    bool added_in_parts(double x, Draws& draws) {
        using term = binary_layout<double>;
        constexpr int p = binary_layout<binary128>::fraction_bits;  // N in [2^p, 2^(p+1))
        const std::uint64_t b = bits_of(x);
        const int e = static_cast<int>((b >> term::fraction_bits) & term::max_biased);
        const int shift = term::min_exponent + e - 1 - u_;  // v - u, for a normal term
        if (e == 0 || e == term::max_biased || shift < 0 || shift > 60) return false;
        const unsigned __int128 t = static_cast<unsigned __int128>((b & term::fraction_mask) | term::hidden_bit) << shift;
        if (((b & term::sign_bit) != 0) == negative_) {
            const unsigned __int128 m = n_ + t;
            if ((m >> (p + 1)) == 0) {
                n_ = m;
                return true;
            }
            const unsigned __int128 q = m >> 1;
            // r = 1 is half a unit of q, and nothing below it.
            exact_cut cut;
            cut.negative = negative_;
            cut.q = q;
            cut.first = {(m & 1) != 0 ? std::uint64_t{1} << 63 : 0, false};
            n_ = q + (rounds_up_cut<Mode>(cut, no_further_words{}, draws) ? 1 : 0);
            ++u_;
            return true;
        }
        if (t > n_ || ((n_ - t) >> p) == 0) return false;
        n_ -= t;
        return true;
    }

    void set(binary128 v) {
        const auto parts = decompose(v);
        in_parts_ = parts.kind == value_class::finite && (parts.significand >> binary_layout<binary128>::fraction_bits) != 0;
        negative_ = parts.negative;
        n_ = parts.significand;
        u_ = parts.exponent;
        other_ = v;
    }

    bool integer_steps_;
    bool in_parts_ = false;  // the value is (-1)^negative_ n_ 2^u_, n_ in [2^112, 2^113)
    bool negative_ = false;
    unsigned __int128 n_ = 0;
    int u_ = 0;
    binary128 other_ = 0;  // the value when it is not in parts (zero, infinite, NaN)
};
using binary128_running_sum = basic_binary128_running_sum<rounding_mode::nearest_even>;
