// The series' terms in a format F come in runs: term i is 1 / F(i),
// i rounded to F first (format_series_terms.h), so every i that rounds to
// the same F(i) has the same magnitude. From i = 2^p on (p the precision)
// the rounding merges whole stretches of i; below it every i is its own run.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/require.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/format_series_terms.h"

// The formats whose series' rows take these runs whole, with shortcuts:
// every one but binary32 (whose runs begin at 2^24 and are taken by its own
// regimes) and binary64 (whose terms are every one its own up to 2^53).
constexpr bool series_rows_by_runs(number_format f) { return f != number_format::fp32 && f != number_format::fp64; }

// The denominator of term i: i rounded to F (i is exact in binary64).
template <class F>
inline double series_denominator(std::int64_t i) {
    return round_double_to<F::policy>(static_cast<double>(i));
}

// The last index of the run of terms that begins at i (>= 1): the largest j
// with F(j) = F(i); the largest std::int64_t where F(i) is infinite (every
// term from there on is 1 / inf = 0) or NaN (e4m3, which has no infinity:
// every term from there on is 1 / NaN = NaN), or where every later j rounds
// to F(i) too (a mode whose overflow is the largest finite number).
//
// Rounding keeps the order, so the j with F(j) = D form an interval of the
// integers, and the last of them is the largest j that rounds to D. Below
// 2^p every integer is a number of F, and D = i rounds from i alone. From
// 2^p on, with 2^(e-1) <= D < 2^e and d = 2^(e - p) >= 2 the spacing of F
// above D (D is below the binade's top, so D + d is the next number up,
// or 2^e itself), the reals that round to D to nearest reach up to D + d/2,
// a whole number, which is D's own when D / d is even (the tie to even)
// and the next number's otherwise: so the last j is D + d/2 or
// D + d/2 - 1, the one that rounds to D. In the other deterministic modes
// the reals that round to D lie below D + d (no mode takes a number above
// D down to D from D + d, itself a number of F, or beyond): the last j is
// found by bisection between i, which rounds to D, and D + d, which does
// not, on the order the rounding keeps.
//
// Modes the argument covers: every deterministic mode (the stochastic ones
// take their terms one by one, each rounded with its own draws).
template <class F>
std::int64_t series_run_last(std::int64_t i) {
    static_assert(!F::stochastic, "a stochastic rounding of i draws: no runs");
    const double d_of_i = series_denominator<F>(i);
    if (!std::isfinite(d_of_i)) return std::numeric_limits<std::int64_t>::max();
    int e = 0;
    std::frexp(d_of_i, &e);  // 2^(e-1) <= D < 2^e
    const format_facts t = F::facts();
    const int spacing_exponent = e - t.precision;
    if (spacing_exponent <= 0) return i;
    const auto d = static_cast<std::int64_t>(d_of_i);
    std::int64_t last = 0;
    if constexpr (F::mode == rounding_mode::nearest_even) {
        last = d + (std::int64_t{1} << (spacing_exponent - 1));
        if (series_denominator<F>(last) != d_of_i) --last;
    } else {
        // D the largest finite number, which every larger i rounds to (no
        // infinity in the mode): one run to the end.
        const double largest = t.largest_finite();
        if (d_of_i == largest && !overflows_to_infinity(F::mode, false)) return std::numeric_limits<std::int64_t>::max();
        // (Up, the i beyond the largest number round to infinity, or to
        // e4m3's NaN: D + d rounds to it, not to D.)
        std::int64_t above = d + (std::int64_t{1} << spacing_exponent);
        last = i;
        while (above - last > 1) {
            const std::int64_t mid = last + (above - last) / 2;
            (series_denominator<F>(mid) == d_of_i ? last : above) = mid;
        }
    }
    SUMERR_REQUIRE(last >= i && series_denominator<F>(last) == d_of_i && series_denominator<F>(last + 1) != d_of_i);
    return last;
}

// The series' terms by the rule of a format chosen at run time, for sums in
// another format that holds every one of its values (--accumulate), in the
// sums' rounding mode: term i as a binary64 value (exact: every value of
// every format is one), drawn from the terms' stream in a stochastic mode,
// and the last index of its run (series_run_last; none where the terms are
// drawn, which come one by one). Empty: the terms are the sums' own
// format's.
struct series_term_rule {
    double (*term)(std::int64_t i, bool alternating, const random_draws& terms) = nullptr;
    std::int64_t (*run_last)(std::int64_t i) = nullptr;
    number_format format = number_format::fp32;  // the terms' format

    explicit operator bool() const { return term != nullptr; }
};

template <class T>
double series_term_in(std::int64_t i, bool alternating, const random_draws& terms) {
    if constexpr (T::stochastic) {
        return static_cast<double>(format_series_term<T>(i, alternating, terms));
    } else {
        return static_cast<double>(format_series_term<T>(i, alternating));
    }
}

inline series_term_rule term_rule_of(arithmetic_policy terms) {
    return with_arithmetic_of(terms, [](auto t) {
        using T = decltype(t);
        if constexpr (T::stochastic) {
            return series_term_rule{series_term_in<T>, nullptr, T::format};
        } else {
            return series_term_rule{series_term_in<T>, series_run_last<T>, T::format};
        }
    });
}
inline series_term_rule term_rule_of(number_format f) { return term_rule_of(policy_of(f)); }

// Term i and the end of its run from the rule, or by F's own where it is
// empty; in a stochastic mode drawn from the terms' stream.
template <class F>
inline typename F::value series_term_by(const series_term_rule& rule, std::int64_t i, bool alternating,
                                        const typename F::draws& terms) {
    if (!rule) return format_series_term<F>(i, alternating, terms);
    if constexpr (F::stochastic) {
        return static_cast<typename F::value>(rule.term(i, alternating, terms));
    } else {
        return static_cast<typename F::value>(rule.term(i, alternating, random_draws{}));
    }
}
template <class F>
    requires(!F::stochastic)
inline typename F::value series_term_by(const series_term_rule& rule, std::int64_t i, bool alternating) {
    return series_term_by<F>(rule, i, alternating, typename F::draws{});
}
template <class F>
    requires(!F::stochastic)
inline std::int64_t series_run_last_by(const series_term_rule& rule, std::int64_t i) {
    return rule ? rule.run_last(i) : series_run_last<F>(i);
}

// The terms first .. first + count - 1 by the rule, or by F's own where it is
// empty (write_format_series_terms: binary32's to nearest by series_terms,
// `how` its shortcuts), from the terms' stream in a stochastic mode.
template <class F>
void write_series_terms_by(const series_term_rule& rule, std::int64_t first, std::int32_t count, bool alternating,
                           evaluation how, const typename F::draws& terms, typename F::value* out) {
    if (!rule) {
        write_format_series_terms<F>(first, count, alternating, how, terms, out);
        return;
    }
    for (std::int32_t j = 0; j < count; ++j) out[j] = series_term_by<F>(rule, first + j, alternating, terms);
}
