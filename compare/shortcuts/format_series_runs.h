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
// every term from there on is 1 / NaN = NaN).
//
// Rounding keeps the order, so the j with F(j) = D form an interval of the
// integers, and the last of them is the largest j that rounds to D. Below
// 2^p every integer is a number of F, and D = i rounds from i alone. From
// 2^p on, with 2^(e-1) <= D < 2^e and d = 2^(e - p) >= 2 the spacing of F
// above D (D is below the binade's top, so D + d is the next number up,
// or 2^e itself), the reals that round to D to nearest reach up to D + d/2,
// a whole number, which is D's own when D / d is even (the tie to even)
// and the next number's otherwise: so the last j is D + d/2 or
// D + d/2 - 1, the one that rounds to D.
//
// Modes the argument covers: round to nearest, ties to even.
template <class F>
std::int64_t series_run_last(std::int64_t i) {
    static_assert(F::mode == rounding_mode::nearest_even, "the runs' ends are proved to nearest, ties to even only");
    const double d_of_i = series_denominator<F>(i);
    if (!std::isfinite(d_of_i)) return std::numeric_limits<std::int64_t>::max();
    int e = 0;
    std::frexp(d_of_i, &e);  // 2^(e-1) <= D < 2^e
    const int spacing_exponent = e - F::policy.facts().precision;
    if (spacing_exponent <= 0) return i;
    const auto d = static_cast<std::int64_t>(d_of_i);
    std::int64_t last = d + (std::int64_t{1} << (spacing_exponent - 1));
    if (series_denominator<F>(last) != d_of_i) --last;
    SUMERR_REQUIRE(last >= i && series_denominator<F>(last) == d_of_i && series_denominator<F>(last + 1) != d_of_i);
    return last;
}

// The series' terms by the rule of a format chosen at run time, for sums in
// another format that holds every one of its values (--accumulate): term i
// as a binary64 value (exact: every value of every format is one) and the
// last index of its run (series_run_last). Empty: the terms are the sums'
// own format's.
struct series_term_rule {
    double (*term)(std::int64_t i, bool alternating) = nullptr;
    std::int64_t (*run_last)(std::int64_t i) = nullptr;
    number_format format = number_format::fp32;  // the terms' format

    explicit operator bool() const { return term != nullptr; }
};

template <class T>
double series_term_in(std::int64_t i, bool alternating) {
    return static_cast<double>(format_series_term<T>(i, alternating));
}

inline series_term_rule term_rule_of(number_format f) {
    return with_arithmetic_of(f, [](auto t) {
        using T = decltype(t);
        return series_term_rule{series_term_in<T>, series_run_last<T>, T::format};
    });
}

// Term i and the end of its run from the rule, or by F's own where it is
// empty.
template <class F>
inline typename F::value series_term_by(const series_term_rule& rule, std::int64_t i, bool alternating) {
    if (rule) return static_cast<typename F::value>(rule.term(i, alternating));
    return format_series_term<F>(i, alternating);
}
template <class F>
inline std::int64_t series_run_last_by(const series_term_rule& rule, std::int64_t i) {
    return rule ? rule.run_last(i) : series_run_last<F>(i);
}
