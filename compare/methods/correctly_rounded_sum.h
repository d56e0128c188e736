// iFastSum (Zhu and Hayes, "Correct rounding and a hybrid approach to exact
// floating-point summation", SIAM J. Sci. Comput. 31, 2009): the sum of a
// list correctly rounded to nearest, ties to even, with nothing but the
// format's own additions (TwoSum) and comparisons of its values. Its steps
// are the paper's: a first pass that adds every term into s, keeping each
// addition's error in place of the term; then passes that distil the errors
// (a running sum st over them, every nonzero error of that sum kept, the
// largest |st| that made one noted as sm), their sum added into s, until the
// errors left are known to be too small to move s's rounding. The finish
// where they are not (s lies within their reach of a halfway point) is the
// exact sign of the list minus the halfway point, distilled the same way.
// For lists longer than the argument below covers, HybridSum's first stage
// (the same paper) gathers the terms into one accumulator per binade and
// half, exactly, and iFastSum sums those.
//
// THE ARGUMENT
//
// Notation: p the precision, u = 2^-p, g the smallest subnormal spacing; fl
// rounds to nearest, ties to even; ulp(x) = 2^(max(e, e_min) - p + 1) for
// 2^e <= |x| < 2^(e+1). Every value is finite (a term or a sum that is not
// ends the method: what the arithmetic gave is its value).
//  1. TwoSum(a, b) = (x, y) with x = fl(a + b) and a + b = x + y exactly
//     (Knuth), so every pass keeps the invariant T = s + sum x, T the
//     list's exact sum. An error y of a sum rounded to x satisfies
//     |y| <= ulp(x) / 2 <= u |x| (x normal; where x is subnormal, y = 0).
//  2. A pass over an array of m values gives errors b_j, c of them nonzero,
//     each |b_j| <= ulp(sm) / 2, so |sum b| <= em = c ulp(sm) / 2. em is
//     exact in the format: c < 2^p, and a nonzero error needs a result of
//     at least 2^(e_min + 1), so ulp(sm) / 2 >= g. The pass's own first
//     step (from st = 0) has no error: c <= m - 1.
//  3. The pass's running sums are its inputs' exact partial sums less the
//     errors made so far: |st_i| <= M + i u sm with M the inputs' sum of
//     magnitudes, so sm <= M / (1 - m u), and em <= c u sm <= m u M / (1 - m u).
//     With (m + 1) u <= 1/8 (the list at most 2^(p-3) - 1 values long;
//     distilled_most), em <= M / 7.
//  4. After (s, st) = TwoSum(s, st): T = s + st + sum b and |st| <= h, the
//     half-spacing from s to its neighbour on st's side (h_up above s,
//     h_down below; they differ at most by a factor 2). If em = 0, T =
//     s + st and s = fl(s + st) = fl(T). If [st - em, st + em] lies within
//     (-h_down, h_up), every value T may have rounds to s. (The two ends are
//     tested rounded: fl is monotonic, so fl(st + em) < h_up gives
//     st + em < h_up.)
//  5. Otherwise, if em <= min(h_up, h_down) / 2, only the halfway point on
//     st's side lies within reach (the other end stays within half its
//     half-spacing of 0), and the exact sign of T minus it decides: below
//     it s, above it s's neighbour, on it the one of the two with an even
//     significand (IEEE 754's tie). The sign of sum y, the errors, st and
//     minus the halfway point (each a value of the format: the spacing there
//     is at least 2g, or em could not be so small): a pass over y; if em = 0
//     or |st| > em, the sign is st's; else the next pass over its errors and
//     st. Such a pass's inputs have M <= em + |st| <= 2 em, so by 3 each
//     em is at most 2/7 of the one before: as a nonzero em is at least g,
//     within finitely many passes em = 0.
//  6. Else the next pass: its inputs have M <= em + |st| <= em + 2 h_min <
//     5 em (em > h_min / 2), so by 3 its em is below 5/7 of this one; where
//     s is so small that its spacing is g (no halfway point can be told
//     apart), |st| <= g <= em and M <= 2 em. Either way em shrinks by a
//     fixed factor, and a nonzero em is at least g: the loop ends.
// Zero: T = 0 gives s = +0 (a rounded sum of nonzero values that is exactly
// 0 is +0), -0 only when every term is -0, as IEEE 754's sum has it.
//
// THE BINS (HybridSum's first stage)
//
// A term x of binade e (e_min for the subnormals) splits exactly into hi, x
// cut to a multiple of Q = 2^(e - h + 1) toward zero (h = floor(p / 2)
// leading bits), and lo = x - hi, a multiple of x's ulp below Q. Binade e
// has one accumulator for the hi parts and one for the lo parts: k hi parts
// sum to a multiple of Q below k 2^(e+1), k lo parts to a multiple of
// 2^(e - p + 1) below k Q, so up to 2^min(h, p - h) of either sum exactly (a
// whole number below 2^p of its unit). Near the top, a hi accumulator takes
// at most 2^(e_max - e) parts, whose sum, a multiple of Q below 2^(e_max+1),
// is then at most the largest finite number; but never fewer than four, so
// that only the two top binades' can overflow (an infinity ends the method).
// A full accumulator's value goes back into the bins as a term of its own;
// each such return takes at least four parts out and puts at most two back
// (p >= 4), so the gathering ends. The accumulators then hold T
// exactly, at most two per binade: iFastSum takes them where their count is
// within its argument (binary16's 30 binades and binary32's and binary64's
// always; bfloat16's where the values and their carries span at most 15
// binades), and is not for the list otherwise.
//
// Modes the argument covers: round to nearest, ties to even (TwoSum's
// error is exact to nearest only, and the halfway points are its ties).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "base/binary_parts.h"
#include "compare/methods/accumulators.h"

template <class F>
struct correctly_rounded_outcome {
    typename F::value value{};
    // Whether the argument covers the list (false: no value; the bins of a
    // bfloat16 list spanning too many binades).
    bool covered = true;
};

template <class F>
class correctly_rounded_sum {
public:
    using V = typename F::value;
    static_assert(F::mode == rounding_mode::nearest_even, "iFastSum is proved to nearest, ties to even only");

    static constexpr format_facts facts = F::policy.facts();
    static constexpr int p = facts.precision;
    // The longest array the distillation's argument covers: (m + 1) u <= 1/8.
    static constexpr std::int64_t distilled_most = p >= 3 ? (std::int64_t{1} << (p - 3)) - 1 : 0;

    // The sum of `terms`; `by_bins`: through the bins even where the list
    // is short enough to be distilled as it is (the tests hold the two
    // together).
    static correctly_rounded_outcome<F> of(std::span<const V> terms, bool by_bins = false) {
        if (terms.empty()) return {V{0}, true};
        bool every_negative_zero = true;
        for (const V x : terms) {
            if (!std::isfinite(x)) return {plain_sum(terms), true};
            every_negative_zero = every_negative_zero && x == 0 && std::signbit(x);
        }
        if (every_negative_zero) return {-V{0}, true};
        std::vector<V> x;
        if (by_bins || static_cast<std::int64_t>(terms.size()) > distilled_most) {
            if constexpr (p < 4) {
                return {V{0}, false};
            } else {
                V overflowed = 0;
                if (!gathered(terms, x, overflowed)) return {overflowed, true};
                if (static_cast<std::int64_t>(x.size()) > distilled_most) return {V{0}, false};
            }
        } else {
            x.assign(terms.begin(), terms.end());
        }
        return {summed(x), true};
    }

private:
    static V plain_sum(std::span<const V> terms) {
        V s = terms[0];
        for (std::size_t i = 1; i < terms.size(); ++i) s = add<F>(s, terms[i]);
        return s;
    }

    static V two_to(int k) { return std::ldexp(V{1}, k); }

    using layout = binary_layout<V>;

    // e of the binade of x (finite, nonzero): 2^e <= |x| < 2^(e+1), e_min
    // for the subnormals. From the bits of the type that holds the values:
    // its subnormals lie below every format's e_min it holds (binary32's
    // below bfloat16's and binary16's, binary64's its own).
    static int biased_exponent(V x) {
        return static_cast<int>((bits_of(x) >> layout::fraction_bits) & static_cast<bits_of_t<V>>(layout::max_biased));
    }
    static int binade(V x) {
        const int biased = biased_exponent(x);
        return biased == 0 ? facts.min_exponent : std::max(biased - layout::bias, facts.min_exponent);
    }

    // One distilling pass over x: st, the errors left in x, and em.
    static void distil(std::vector<V>& x, V& st, V& em) {
        st = 0;
        V sm = 0;
        std::size_t c = 0;
        for (const V v : x) {
            V b;
            format_two_sum<F>(st, v, st, b);
            if (b != 0) {
                x[c++] = b;
                sm = std::max(sm, std::fabs(st));
            }
        }
        x.resize(c);
        em = c == 0 ? V{0} : F::round(static_cast<V>(c) * two_to(binade(sm) - p));
    }

    // The sign of the exact sum of y (THE ARGUMENT, 5).
    static int sign_of(std::vector<V> y) {
        for (;;) {
            V st, em;
            distil(y, st, em);
            if (em == 0 || std::fabs(st) > em) return st > 0 ? 1 : st < 0 ? -1 : 0;
            if (st != 0) y.push_back(st);
        }
    }

    // Whether s's significand (in the format) is even.
    static bool even(V s) {
        const V significand = std::ldexp(std::fabs(s), p - 1 - binade(s));
        return std::fmod(significand, V{2}) == 0;
    }

    static V summed(std::vector<V>& x) {
        V s = 0;
        for (V& v : x) format_two_sum<F>(s, v, s, v);
        if (!std::isfinite(s)) return s;
        for (;;) {
            V st, em;
            distil(x, st, em);
            if (!std::isfinite(st)) return st;
            V e;
            format_two_sum<F>(s, st, s, e);
            st = e;
            if (!std::isfinite(s)) return s;
            if (em == 0) return s;
            // The spacings from s to its neighbours: away from zero ulp(s),
            // toward zero half of it where |s| is a power of two above e_min.
            const int away = s == 0 ? facts.subnormal_exponent() : binade(s) - p + 1;
            const bool power = s != 0 && std::fabs(s) == two_to(binade(s)) && binade(s) > facts.min_exponent;
            const int toward = power ? away - 1 : away;
            const int up = s < 0 ? toward : away;
            const int down = s < 0 ? away : toward;
            if (std::min(up, down) > facts.subnormal_exponent()) {
                const V h_up = two_to(up - 1), h_down = two_to(down - 1);
                if (add<F>(st, em) < h_up && sub<F>(st, em) > -h_down) return s;
                if (em <= two_to(std::min(up, down) - 2)) {
                    std::vector<V> y = x;
                    y.push_back(st);
                    y.push_back(st >= 0 ? -h_up : h_down);
                    const int sign = sign_of(std::move(y));
                    const V neighbour = st >= 0 ? add<F>(s, two_to(up)) : sub<F>(s, two_to(down));
                    if (sign == 0) return even(s) ? s : neighbour;
                    return (st >= 0) == (sign > 0) ? neighbour : s;
                }
            }
            if (st != 0) x.push_back(st);
        }
    }

    // y of binade e cut toward zero to a multiple of Q = 2^(e - h + 1): its
    // bits of weight Q and above, by the bits of the type that holds it,
    // in which y's own exponent is e_y <= e (below e only for the format's
    // subnormals held in binary32): h - 1 + e_y - e fraction bits stay. A
    // subnormal of the holding type (e = e_min) less its remainder on
    // division by Q, which fmod gives exactly.
    static V cut_to(V y, int e, int h) {
        const int biased = biased_exponent(y);
        if (biased == 0) return sub<F>(y, std::fmod(y, two_to(e - h + 1)));
        const int kept = h - 1 + (biased - layout::bias) - e;
        if (kept < 0) return V{0};
        if (kept >= layout::fraction_bits) return y;
        using bits = bits_of_t<V>;
        const bits dropped = static_cast<bits>((bits{1} << (layout::fraction_bits - kept)) - 1);
        return from_bits<V>(static_cast<bits>(bits_of(y) & ~dropped));
    }

    struct bin {
        V value = 0;
        int count = 0;
    };

    // The terms gathered into the bins (THE BINS), their nonzero values
    // into x; false where an accumulator overflowed (its value in
    // `overflowed`).
    static bool gathered(std::span<const V> terms, std::vector<V>& x, V& overflowed) {
        constexpr int h = p / 2;
        constexpr int capacity = 1 << std::min(h, p - h);
        constexpr int binades = facts.max_exponent - facts.min_exponent + 1;
        std::vector<bin> hi_bins(binades), lo_bins(binades);
        std::vector<int> hi_capacity(binades, capacity);
        for (int e = std::max(facts.max_exponent - (p - h) + 1, facts.min_exponent); e <= facts.max_exponent; ++e)
            hi_capacity[static_cast<std::size_t>(e - facts.min_exponent)] =
                std::clamp(1 << std::min(facts.max_exponent - e, 30), 4, capacity);
        std::vector<V> pending;
        const auto put = [&](bin& b, int most, V part) {
            if (part == 0) return;
            if (b.count == most) {
                pending.push_back(b.value);
                b = bin{};
            }
            b.value = add<F>(b.value, part);
            ++b.count;
        };
        const auto gather = [&](V y) {
            const int e = binade(y);
            const auto at = static_cast<std::size_t>(e - facts.min_exponent);
            const V hi = cut_to(y, e, h);
            put(hi_bins[at], hi_capacity[at], hi);
            put(lo_bins[at], capacity, sub<F>(y, hi));  // exact: the bits of y below Q
        };
        for (const V t : terms) {
            if (t == 0) continue;
            gather(t);
            while (!pending.empty()) {
                const V y = pending.back();
                pending.pop_back();
                if (!std::isfinite(y)) {
                    overflowed = y;
                    return false;
                }
                if (y != 0) gather(y);
            }
        }
        x.clear();
        for (const std::vector<bin>* bins : {&hi_bins, &lo_bins}) {
            for (const bin& b : *bins) {
                if (!std::isfinite(b.value)) {
                    overflowed = b.value;
                    return false;
                }
                if (b.value != 0) x.push_back(b.value);
            }
        }
        return true;
    }
};
