#include "engine/list_sums.h"

#include <bit>

#include "base/binary_parts.h"

binary32 ordinary_sum_list(std::int32_t n, const binary32* terms) {
    binary32 o = terms[0];
    for (std::int32_t j = 1; j < n; ++j) o = o + terms[j];
    return o;
}

binary128 exact_sum_list_sequential(std::int32_t n, const binary32* terms) {
    binary128 e = widen(terms[0]);
    for (std::int32_t j = 1; j < n; ++j) e = e + widen(terms[j]);
    return e;
}

namespace {

// THE EXACT SUM IN FIXED POINT
//
// A finite nonzero binary32 term is m * 2^q with an integer |m| < 2^24 and
// q >= -149 (q = exponent - 23, or -149 for subnormals). Let q_min be the
// smallest q among the nonzero terms and 2^e_top > |term| for every term.
// Every partial sum of the terms, in the order written, is then an integer
// multiple of 2^q_min below n * 2^e_top <= 2^(e_top + bits(n)) in magnitude,
// so it has at most span = e_top + bits(n) - q_min significant bits.
//
// When span <= 113, every partial sum is a binary128 number, each addition of
// the sequential rule is exact, and its result is the exact sum. That sum,
// counted in units of 2^q_min, is an integer below 2^113: it accumulates in a
// signed 128-bit integer without overflow, converts to binary128 exactly, and
// scales by 2^q_min exactly (binary128's normal range reaches 2^-16382).
//
// The sign of a zero result: under round to nearest an addition gives -0 only
// when both operands are -0, so the sequential rule ends in -0 exactly when
// every term is -0; any other zero sum is +0.
constexpr int binary128_precision = 113;

struct term_parts {
    std::int32_t significand;  // signed, |significand| < 2^24
    int q;                     // the term is significand * 2^q
};

// For a finite term.
inline term_parts split(binary32 v) {
    const auto p = decompose(v);
    const auto m = static_cast<std::int32_t>(p.significand);
    return {p.negative ? -m : m, p.exponent};
}

struct term_range {
    bool finite = true;
    bool any_nonzero = false;
    int q_min = 0;
    int e_top = 0;  // every |term| < 2^e_top
};

term_range scan(std::int32_t n, const binary32* terms) {
    term_range r;
    int q_min = 1000, e_top = -1000;
    for (std::int32_t j = 0; j < n; ++j) {
        const auto p = decompose(terms[j]);
        if (p.kind == value_class::infinite || p.kind == value_class::nan) {
            r.finite = false;
            return r;
        }
        if (p.kind == value_class::zero) continue;
        // Lowest set bit of the significand moves q up; only the unit matters.
        if (p.exponent < q_min) q_min = p.exponent;
        if (p.exponent + 24 > e_top) e_top = p.exponent + 24;
    }
    r.any_nonzero = e_top > -1000;
    r.q_min = q_min;
    r.e_top = e_top;
    return r;
}

int bit_count(std::int32_t n) { return static_cast<int>(std::bit_width(static_cast<std::uint32_t>(n))); }

bool fits(const term_range& r, std::int32_t n) {
    return r.finite && (!r.any_nonzero || r.e_top + bit_count(n) - r.q_min <= binary128_precision);
}

}  // namespace

bool exact_sum_fits_fixed_point(std::int32_t n, const binary32* terms) { return fits(scan(n, terms), n); }

binary128 exact_sum_list(std::int32_t n, const binary32* terms) {
    const term_range r = scan(n, terms);
    if (!fits(r, n)) return exact_sum_list_sequential(n, terms);

    __int128 acc = 0;
    bool all_negative_zero = true;
    for (std::int32_t j = 0; j < n; ++j) {
        const term_parts p = split(terms[j]);
        if (p.significand != 0) acc += static_cast<__int128>(p.significand) << (p.q - r.q_min);
        all_negative_zero = all_negative_zero && bits_of(terms[j]) == bits_of(-0.0f);
    }
    if (acc == 0) return all_negative_zero ? -binary128(0) : binary128(0);
    return static_cast<binary128>(acc) * power_of_two<binary128>(r.q_min);
}
