#include "compare/rows/series_decades.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/decade.h"
#include "compare/figures/series_value.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/rows/order_sums.h"
#include "compare/rows/series_comparison.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/term_loop_costs.h"
#include "compare/shortcuts/format_series_runs.h"
#include "compare/shortcuts/ordinary_series.h"
#include "compare/shortcuts/series_exact_runs.h"

namespace {

// The formats of at most 11 bits take their series' runs of equal terms
// whole to any count (binary16 about 7,000 runs to 10^9 and a few more a
// decade after: the run's length grows with i; 2^(p-1) runs a binade of i
// from 2^p on), so every method reaches 10^15: binary16, bfloat16, e4m3,
// e5m2, tf32 and a custom format of p <= 11. A custom format of more bits
// has up to 2^24 runs a binade, and its Kahan sum steps every term of a run
// (no frame walk takes its correction, as binary32's kahan_runs does): its
// rows beyond are binary64's kind (the ordinary sum alone).
// With --accumulate the terms' format and the sums' must both be such.
bool every_method_by_runs(number_format format, number_format terms, evaluation how) {
    const auto narrow = [](number_format f) { return series_rows_by_runs(f) && traits_of(f).precision <= 11; };
    return how == evaluation::shortcuts && narrow(format) && narrow(terms);
}

// binary32's terms come in runs from 2^24 on (format_series_runs.h): about
// 2^23 runs a binade of i, 2.2e8 to 10^15, so the exact sum and the
// magnitudes take them whole (series_exact_sums): under 5 s to 10^15 on
// the alternating series (docs/performance.md); binary64's terms are every
// one its own up to 2^53. Another format's terms summed in F (--accumulate)
// come in that format's runs: the exact sum takes them whole (they are never
// binary64's, which no format holds but itself), so that the rows' errors
// are against it, never against H_n with a bound of F's unit roundoff where
// the terms were rounded with their own.
template <class F>
bool exact_sum_by_runs(const series_term_rule& terms) {
    return terms ? terms.format != number_format::fp64 : F::format == number_format::fp32;
}

// Rows past 10^9 in F: the series' value and the ordinary sum; binary32's
// exact sum, its magnitudes and the reference by runs; the rest not
// computed, those summed when asked for as their pass leaves them there
// (order_sums.h: the decreasing order is the series' own, the ordinary
// sum's value; the others say why not).
template <class F>
void append_rows_beyond(std::vector<comparison_row>& rows, std::int32_t decades, bool alternating, evaluation how,
                        const method_choice& choice, const series_term_rule& terms) {
    const std::size_t first = rows.size();
    std::vector<std::int64_t> ends;
    for (std::int32_t k = every_method_decades + 1; k <= decades; ++k) ends.push_back(decade_end(k));
    const std::vector<ordinary_series_state> states = ordinary_series<F>(alternating, ends, how, terms);
    for (std::size_t j = 0; j < ends.size(); ++j) {
        comparison_row row;
        row.format = F::format;
        row.rounding = F::mode;
        row.terms = ends[j];
        row.series_value = alternating ? alternating_partial_sum(row.terms) : harmonic_partial_sum(row.terms);
        row.has_series_value = true;
        row.exact_formed = false;
        row.computed = every_method(false);
        row.parameters = choice.parameters;
        row.computed[index_of(method::ordinary)] = true;
        row.computed_to = decade_end(every_method_decades);
        row.term_loop_seconds = term_loop_seconds(F::format, row.terms);
        row.value.fill(std::nan(""));
        row.value[index_of(method::ordinary)] = states[j].value;
        row.correction = std::nan("");
        row.ordinary_changed = states[j].changed;
        row.ordinary_absorbed = states[j].absorbed;
        set_ordinary_partials(row, states[j].partials);
        row.magnitudes = std::nan("");
        rows.push_back(row);
    }
    if (exact_sum_by_runs<F>(terms)) {
        const std::vector<series_exact_state> exact = series_exact_sums<F>(alternating, ends, how, terms);
        for (std::size_t j = 0; j < ends.size(); ++j) {
            comparison_row& row = rows[rows.size() - ends.size() + j];
            row.exact_formed = row.exact_known = true;
            row.exact_sum = exact[j].sum.value();
            row.exact = rounded_to_binary128(row.exact_sum, false);
            set_magnitudes(row, exact[j].magnitudes.value());
            row.computed[index_of(method::rounded_exact)] = true;
            row.value[index_of(method::rounded_exact)] = reference_value(row);
        }
    }
    // (Rows past 10^9 are to nearest only: no draws.)
    order_series_into<F>(std::span<comparison_row>(rows).subspan(first), alternating, choice, how, draw_setup{}, true,
                         terms);
}

}  // namespace


std::vector<comparison_row> series_decades(number_format format, std::int32_t decades, bool alternating,
                                           const progress_report& progress, evaluation how,
                                           const method_choice& choice, std::optional<number_format> terms_format) {
    const number_format terms = terms_format.value_or(format);
    const series_term_rule rule = terms == format ? series_term_rule{} : term_rule_of(terms);
    const std::int32_t summed =
        every_method_by_runs(format, terms, how) ? decades : std::min(decades, every_method_decades);
    std::vector<comparison_row> rows =
        format == number_format::fp32 && !rule
            ? compare_series(summed, alternating, true, how, sumerr_sums_from::engine, choice)
            : compare_series_in(format, summed, alternating, progress, how, choice, terms);
    if (decades > summed) {
        with_arithmetic_of(format, [&](auto f) {
            append_rows_beyond<decltype(f)>(rows, decades, alternating, how, choice, rule);
        });
        // (The rows beyond are made together: their progress is told once.)
        if (progress) progress(decades, decade_end(decades));
    }
    return rows;
}

comparison::ordinary_stop ordinary_stop_in(number_format format, bool alternating,
                                           std::optional<number_format> terms_format) {
    const number_format terms = terms_format.value_or(format);
    const series_term_rule rule = terms == format ? series_term_rule{} : term_rule_of(terms);
    return with_arithmetic_of(format, [&](auto f) {
        const ordinary_series_stop s = ordinary_series_stop_of<decltype(f)>(alternating, rule);
        return comparison::ordinary_stop{true, s.stops, s.last_change, s.value};
    });
}
