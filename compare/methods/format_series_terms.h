// The terms of the harmonic and alternating harmonic series in a format F,
// by the rule of binary32's: term i = 1 / F(i), i rounded to the format, the
// quotient rounded to the format.
#pragma once

#include <cstdint>

#include "base/evaluation.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/series_terms.h"

// i is exact in binary64 (i <= 10^9 < 2^53) and rounded from there once in
// the policy's mode (round_double_to); the quotient is one operation of the
// format (the 16-bit formats' division in binary32 rounded once is exact:
// format_arithmetic.h; 1 / i lies within the normal range of each format,
// or is 0 when i rounded to binary16's infinity, from 65520 on). The sign of
// the alternating series' even terms is a negation, exact.
template <class F>
inline typename F::value format_series_term(std::int64_t i, bool alternating) {
    using V = typename F::value;
    const V denominator = static_cast<V>(round_double_to<F::policy>(static_cast<double>(i)));
    const V magnitude = F::round(V(1) / denominator);
    return alternating && (i & 1) == 0 ? -magnitude : magnitude;
}

// The terms first .. first + count - 1 by the rule in F: binary32's by
// series_terms (`how`: one division per run from 2^24 on with shortcuts,
// the same terms), the other formats' term by term.
template <class F>
void write_format_series_terms(std::int64_t first, std::int32_t count, bool alternating, evaluation how,
                               typename F::value* out) {
    if constexpr (F::format == number_format::fp32) {
        series_terms(first, count, alternating, out, how);
    } else {
        for (std::int32_t j = 0; j < count; ++j) out[j] = format_series_term<F>(first + j, alternating);
    }
}
