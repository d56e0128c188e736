// The terms of the harmonic and alternating harmonic series in a format F,
// by the rule of binary32's: term i = 1 / F(i), i rounded to the format, the
// quotient rounded to the format, both in F's rounding mode.
#pragma once

#include <cstdint>

#include "base/evaluation.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/series_terms.h"

// i is exact in binary64 (i <= 10^15 < 2^53) and rounded from there once in
// the policy's mode (of_integer); the quotient is one operation of the
// format (to nearest the 16-bit formats' division in binary32 rounded once
// is exact: format_arithmetic.h; in every other mode 1 / F(i) by integers,
// exact_operations.h). The sign of the alternating series' even terms is a
// negation, exact. In a stochastic mode the rounding of i draws word 2i - 1
// of the terms' stream (`terms`) and the quotient's word 2i (an exact one
// draws nothing), wherever the term is made: the same terms in any order,
// on any thread.
template <class F>
inline typename F::value format_series_term(std::int64_t i, bool alternating, const typename F::draws& terms) {
    using V = typename F::value;
    auto of_i = terms.at(2 * static_cast<std::uint64_t>(i - 1));
    auto of_quotient = terms.at(2 * static_cast<std::uint64_t>(i) - 1);
    const V denominator = F::of_integer(i, of_i);
    const V magnitude = F::reciprocal(denominator, of_quotient);
    return alternating && (i & 1) == 0 ? -magnitude : magnitude;
}

// The same in a mode that draws nothing.
template <class F>
    requires(!F::stochastic)
inline typename F::value format_series_term(std::int64_t i, bool alternating) {
    return format_series_term<F>(i, alternating, typename F::draws{});
}

// The terms first .. first + count - 1 by the rule in F: binary32's to
// nearest by series_terms (`how`: one division per run from 2^24 on with
// shortcuts, the same terms), the other formats' and modes' term by term;
// in a stochastic mode each term's roundings from `terms`, the terms' stream.
template <class F>
void write_format_series_terms(std::int64_t first, std::int32_t count, bool alternating, evaluation how,
                               const typename F::draws& terms, typename F::value* out) {
    if constexpr (std::is_same_v<F, binary32_arithmetic>) {
        series_terms(first, count, alternating, out, how);
    } else {
        for (std::int32_t j = 0; j < count; ++j) out[j] = format_series_term<F>(first + j, alternating, terms);
    }
}
