#include "engine/list_sums.h"

#include <bit>

#include "base/binary_parts.h"
#include "base/require.h"
#include "base/side_by_side.h"
#include "engine/exact_accumulator.h"

binary32 ordinary_sum_list(std::int32_t n, const binary32* terms) {
    SUMERR_REQUIRE(n >= 1);
    binary32 o = terms[0];
    for (std::int32_t j = 1; j < n; ++j) o = o + terms[j];
    return o;
}

binary128 exact_sum_list_sequential(std::int32_t n, const binary32* terms) {
    SUMERR_REQUIRE(n >= 1);
    binary128 e = widen(terms[0]);
    for (std::int32_t j = 1; j < n; ++j) e = e + widen(terms[j]);
    return e;
}

namespace {

// WHERE THE EXACT SUM AND THE SEQUENTIAL RULE AGREE
//
// A finite nonzero binary32 term is m * 2^q with an integer |m| < 2^24 and
// q >= -149 (q = exponent - 23, or -149 for subnormals). Let q_min be the
// smallest q among the nonzero terms and 2^e_top > |term| for every term.
// Every partial sum of the terms, in the order written, is then an integer
// multiple of 2^q_min below n * 2^e_top <= 2^(e_top + bits(n)) in magnitude,
// so it has at most span = e_top + bits(n) - q_min significant bits.
//
// When span <= 113, every partial sum is a binary128 number, so no addition of
// the sequential rule rounds and its result is the exact sum, which the
// rounding of the exact sum then leaves as it is: both give the same bits.
//
// The sign of a zero result: under round to nearest an addition gives -0 only
// when both operands are -0, so the sequential rule ends in -0 exactly when
// every term is -0, as the exact sum does.
constexpr int binary128_precision = 113;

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

bool sequential_rule_is_exact(std::int32_t n, const binary32* terms) { return fits(scan(n, terms), n); }

binary128 exact_sum_list(std::int32_t n, const binary32* terms) {
    SUMERR_REQUIRE(n >= 1);
    exact_accumulator sum;
    sum.add(terms, n);
    // An infinity or a NaN decides the sum alone; the sequential rule gives it.
    if (!sum.finite()) return exact_sum_list_sequential(n, terms);
    return rounded_to_binary128(sum.value(), sum.all_negative_zero());
}

data_list_sums sums_of_data_list(std::int32_t n, const binary32* terms, const trace_sink* trace, evaluation how) {
    SUMERR_REQUIRE(n >= 1);
    data_list_sums r;
    if (how == evaluation::term_by_term || trace != nullptr) {
        r.ordinary = ordinary_sum_list(n, terms);
        r.exact = exact_sum_list(n, terms);
        r.compensated = compensated_sum(n, terms, trace);
        return r;
    }
    run_side_by_side([&] { r.exact = exact_sum_list(n, terms); },
                     [&] { r.compensated = compensated_and_ordinary_sum(n, terms, r.ordinary); }, true);
    return r;
}
