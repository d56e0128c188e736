// The definitions of the one row path of a list in any arithmetic
// (list_rows.h declares it): included only where a format's row paths are
// compiled (rows_in_*.cc), each format's in a file of its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "base/processor_features.h"
#include "base/side_by_side.h"
#include "base/stop_request.h"
#include "compare/methods/accumulators.h"
#include "compare/shortcuts/list_chain_sums.h"
#include "compare/shortcuts/work_pool.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/format_methods.h"
#include "compare/rows/list_rows.h"
#include "compare/rows/order_sums.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/whole_list_sums.h"
#include "engine/binary64_exact_accumulator.h"
#include "engine/exact_accumulator.h"
#include "engine/list_sums.h"
#include "engine/tracked_compensated_sum.h"

// ONE ROW PATH FOR EVERY FORMAT
//
// A list's row is made the same way in every format F: the exact sum of the
// terms (the reference and every figure's operand), every streamed method of
// the table by its algorithm in F, the pairwise tree, and the reference
// rounded from the exact sum by F's policy, on two threads of about equal
// cost. binary32's rows differ in two things only: the sums sumerr forms
// (ordinary, compensated, exact) are sumerr's own, from its engine or from
// the shared chain that is provably sumerr's (list_chain_sums.h); and a
// list with an infinity or a NaN has a row, with sumerr's binary128 sum as
// its exact one, where the other formats refuse such a list.
//
// A LIST'S PREFIXES IN ONE PASS
//
// --prefixes asks for a row at each of several counts, each row the list
// cut there. Every streamed method, the chain and the exact sum take the
// terms one by one from term 1, and nothing they do depends on the terms
// still to come, so their state as the pass goes by a count is the state a
// pass over that prefix alone ends in: each row reads it off there (the
// same reading a whole list's row makes at its end). A method summed as a
// whole (the pairwise tree, whose shape the count fixes) is summed once per
// row on the row's prefix (whole_list_sums.h): about 1.11 passes for rows at
// 10, 100, ... and the end, about (N + 1) / 2 for N evenly spaced rows.
namespace list_rows_detail {

// Where each method's value comes from, every method once, in every format:
// the methods on the ordinary sum's chain (the fields of list_chain_sums)
// and every other streamed method of the table beside them; the methods
// summed as a whole (the pairwise tree: whole_list_sums.h) and the
// reference (from the exact sum) by the table too; those summed only when
// asked for by their own pass (order_sums.h).
inline constexpr std::array on_chain{method::ordinary, method::compensated, method::neumaier, method::wider};
inline constexpr auto off_chain = without<every_streamed_method, on_chain>();
static_assert(names_every_method_once(joined(joined(joined(on_chain, off_chain), methods_when_asked),
                                             joined(every_whole_list_method, std::array{method::rounded_exact}))));

// The streamed sums sumerr forms, which binary32's rows take from its engine
// (with the exact sum); the methods of the chain beside them.
inline constexpr std::array sumerr_streamed{method::ordinary, method::compensated};
static_assert(names_exactly_those(joined(sumerr_streamed, std::array{method::rounded_exact}),
                                  &method_descriptor::sumerr_forms));
inline constexpr auto beside_sumerr = without<on_chain, sumerr_streamed>();

// The exact sum of the terms: in the binary32 fixed point for the formats
// held in binary32 (whose values are binary32 numbers), in binary64's for
// binary64.
template <class V>
using exact_sum_of = std::conditional_t<std::is_same_v<V, binary32>, exact_accumulator, binary64_exact_accumulator>;

inline void add_all(exact_accumulator& exact, const binary32* terms, std::int64_t n) { exact.add(terms, n); }
inline void add_all(binary64_exact_accumulator& exact, const double* terms, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) exact.add(terms[i]);
}

inline binary64_fixed_sum in_binary64_fixed_point(const exact_fixed_sum& sum) { return widened(sum); }
inline const binary64_fixed_sum& in_binary64_fixed_point(const binary64_fixed_sum& sum) { return sum; }

// sumerr's exact sum is this sum rounded once to binary128 (exact_sum_list);
// the comparison keeps the sum itself too. With an infinity or a NaN among
// binary32 terms, sumerr's sequential rule gives it (sequential_sums_into).
template <class V>
void exact_sum_into(const exact_sum_of<V>& exact, comparison_row& row) {
    row.exact_known = exact.finite();
    if (!row.exact_known) return;
    const auto sum = exact.value();
    row.exact_sum = in_binary64_fixed_point(sum);
    row.exact = rounded_to_binary128(sum, exact.all_negative_zero());
}

// sumerr's sequential rule (exact_sum_list_sequential: term 1 widened, each
// later term added to it in binary128, left to right) for the rows whose
// terms hold an infinity or a NaN, read off at each row's count in one pass:
// the same additions in the same order, so the same bits.
inline void sequential_sums_into(const binary32* terms, std::span<comparison_row> rows) {
    std::size_t j = 0;
    while (j < rows.size() && rows[j].exact_known) ++j;
    if (j == rows.size()) return;
    binary128 e = widen(terms[0]);
    std::int64_t done = 1;
    for (; j < rows.size(); ++j) {
        for (; done < rows[j].terms; ++done) e = e + widen(terms[done]);
        rows[j].exact = e;
    }
}

// One pass over the list, read off at each row: terms[from .. row.terms -
// 1] (0-based) for each row in turn, `from` the count of the row before (or
// `first`, the terms taken before the pass), handed to take(terms + from,
// from + 1, count) in stretches with a stop point before each
// (base/stop_request.h), then the row to read_off(row).
template <class V, class Take, class ReadOff>
void by_pieces(const V* terms, std::span<comparison_row> rows, std::int64_t first, Take&& take, ReadOff&& read_off) {
    std::int64_t from = first;
    for (comparison_row& row : rows) {
        in_stretches(row.terms - from, [&](std::int64_t begin, std::int64_t count) {
            take(terms + from + begin, from + begin + 1, count);
        });
        from = row.terms;
        read_off(row);
    }
}

// The sums a list's rows take whole (the pairwise tree), shared out among
// this thread and, on the second thread, every other processor: one sum per
// row with one row, so no worker is started for nothing.
template <class F>
void whole_sums_here(whole_list_sums<F>& whole) {
    whole.work();
}
template <class F>
void whole_sums_beside(whole_list_sums<F>& whole, bool use_threads) {
    const std::int64_t workers = use_threads ? std::max(1, processors_available() - 1) : 1;
    run_on_workers(std::min(workers, whole.count()), [&whole] { whole.work(); });
}

// What the ordinary sum notes about itself.
template <class F>
void set_ordinary_marks(comparison_row& row, const basic_ordinary_tracker<F>& ordinary) {
    row.ordinary_changed = ordinary.changed;
    row.ordinary_absorbed = ordinary.absorbed;
    set_ordinary_partials(row, ordinary.partials);
}

// Each method by its own algorithm, in two groups of about equal cost: the
// exact sum and the chain's methods (with the ordinary sum's marks and the
// magnitudes); the other streamed methods; each group read off at every
// row as it passes the row's count; then the sums taken whole, on both
// threads. With `FromEngine` (binary32 only), the ordinary and compensated
// sums are sumerr's engine's, the compensated one noting where c last
// changed: the engine sums a whole list, so each row's on its own terms.
template <class F, bool FromEngine>
void method_by_method(const typename F::value* terms, std::span<comparison_row> rows, bool use_threads,
                      evaluation how, const draw_setup& setup) {
    using V = typename F::value;
    using first_group =
        std::conditional_t<FromEngine,
                           streamed_methods<F, beside_sumerr, basic_magnitude_accumulator<F>, basic_ordinary_tracker<F>>,
                           streamed_methods<F, on_chain, basic_magnitude_accumulator<F>>>;
    first_group first(how, setup);
    streamed_methods<F, off_chain> second(how, setup);
    whole_list_sums<F> whole(terms, rows, setup);
    run_side_by_side(
        [&] {
            exact_sum_of<V> exact;
            const auto take = [&](const V* piece, std::int64_t from, std::int64_t count) {
                add_all(exact, piece, count);
                first.take(piece, from, count);
            };
            by_pieces(terms, rows, 0, take, [&](comparison_row& row) {
                exact_sum_into<V>(exact, row);
                if constexpr (FromEngine) {
                    const auto n = static_cast<std::int32_t>(row.terms);
                    row.value[index_of(method::ordinary)] = ordinary_sum_list(n, terms);
                    const tracked_compensated_result compensated = tracked_compensated_sum(n, terms);
                    row.value[index_of(method::compensated)] = compensated.sums.sum;
                    row.correction = compensated.sums.correction;
                    row.correction_changed = compensated.last_c_change;
                    first.values_into(row);
                    set_ordinary_marks(row, first.template get<basic_ordinary_tracker<F>>());
                    set_magnitudes(row, first.template get<basic_magnitude_accumulator<F>>().sum.value());
                } else {
                    take_results<F>(first, row);
                }
            });
            whole_sums_here(whole);
        },
        [&] {
            by_pieces(
                terms, rows, 0,
                [&](const V* piece, std::int64_t from, std::int64_t count) { second.take(piece, from, count); },
                [&](comparison_row& row) { second.values_into(row); });
            whole_sums_beside(whole, use_threads);
        },
        use_threads);
}

// binary32's chain: the methods on the ordinary sum's chain in one loop
// (list_chain_sums.h) on one thread; on the other, the methods off the
// chain in the exact sum's loop, where Kahan's chain of four dependent
// additions a term sets the pace and the exact sum's integer work and SumK
// fill its waits. The sums taken whole go to whichever thread is done
// first, which evens the two out.
inline void shared_chain(const binary32* terms, std::span<comparison_row> rows, bool use_threads) {
    using off_chain_group = streamed_methods<binary32_arithmetic, off_chain>;
    std::vector<std::int64_t> ends;
    for (const comparison_row& row : rows) ends.push_back(row.terms);
    std::vector<list_chain_sums> chain;
    whole_list_sums<binary32_arithmetic> whole(terms, rows);
    run_side_by_side(
        [&] {
            chain = list_chain_sums_at(terms, ends);
            whole_sums_here(whole);
        },
        [&] {
            // Locals of this thread, so that the chains stay in registers.
            exact_accumulator exact;
            off_chain_group local;
            local.start(terms[0]);
            exact.add(terms, 1);
            const auto take = [&](const binary32* piece, std::int64_t from, std::int64_t count) {
                exact.add_beside(piece, count, [&local, from](binary32 x, std::int64_t j) { local.add(x, from + j); });
            };
            by_pieces(terms, rows, 1, take, [&](comparison_row& row) {
                local.values_into(row);
                exact_sum_into<binary32>(exact, row);
            });
            whole_sums_beside(whole, use_threads);
        },
        use_threads);
    for (std::size_t j = 0; j < rows.size(); ++j) {
        comparison_row& row = rows[j];
        const list_chain_sums& at = chain[j];
        row.value[index_of(method::ordinary)] = at.s;
        row.value[index_of(method::compensated)] = at.s + at.c;
        row.correction = at.c;
        row.correction_changed = at.c_changed;
        row.ordinary_changed = at.changed;
        row.ordinary_absorbed = at.absorbed;
        row.ordinary_partials = at.partials;
        row.ordinary_partials_finite = at.partials_finite;
        row.value[index_of(method::neumaier)] = at.s + at.neumaier_c;
        row.value[index_of(method::wider)] = binary32_arithmetic::narrow(at.wide);
        set_magnitudes(row, at.magnitudes);
    }
}

// The rows of the prefixes terms[0 .. e-1], e in `ends` (ascending, the
// first at least 1 where there are several), in F: the one row path. The
// chain is binary32's; the other formats go method by method, the methods
// made for `how`. On the plain path each prefix is a list of its own.
}  // namespace list_rows_detail

template <class F>
std::vector<comparison_row> list_row_path<F>::rows_of(const typename F::value* terms, std::span<const std::int64_t> ends,
                                                      bool use_threads, evaluation how, sumerr_sums_from from,
                                                      const method_choice& choice, const draw_setup& setup) {
    using namespace list_rows_detail;
    std::vector<comparison_row> rows(ends.size());
    for (std::size_t j = 0; j < ends.size(); ++j) {
        rows[j].format = F::format;
        rows[j].rounding = F::mode;
        rows[j].draws = setup;
    }
    if (how == evaluation::term_by_term && ends.size() > 1) {
        for (std::size_t j = 0; j < ends.size(); ++j)
            rows[j] = rows_of(terms, ends.subspan(j, 1), use_threads, how, from, choice, setup)[0];
        return rows;
    }
    // The methods every run sums; beside them, those the choice asks for
    // (order_sums.h).
    const auto row_paths = [&] {
        if (ends.empty() || ends.back() <= 0) return;  // no terms: every sum 0, as sumerr shows it
        for (std::size_t j = 0; j < ends.size(); ++j) rows[j].terms = ends[j];
        if constexpr (std::is_same_v<F, binary32_arithmetic>) {
            // sumerr's own sums are formed in the hardware's mode, which must be the row's.
            static_assert(F::mode == hardware_mode);
            if (how == evaluation::shortcuts) {
                shared_chain(terms, rows, use_threads);
            } else if (from == sumerr_sums_from::engine) {
                method_by_method<F, true>(terms, rows, use_threads, how, setup);
            } else {
                method_by_method<F, false>(terms, rows, use_threads, how, setup);
            }
            sequential_sums_into(terms, rows);
        } else {
            method_by_method<F, false>(terms, rows, use_threads, how, setup);
        }
        // No number is the sum of the magnitudes of an infinity or a NaN: shown
        // as the arithmetic gives it, NaN with a NaN among the terms, else inf.
        const bool any_special =
            std::any_of(rows.begin(), rows.end(), [](const comparison_row& r) { return !r.exact_known; });
        const std::int64_t first_nan =
            any_special ? std::find_if(terms, terms + ends.back(), [](auto x) { return std::isnan(x); }) - terms : 0;
        for (comparison_row& row : rows) {
            if (!row.exact_known)
                row.magnitudes = first_nan < row.terms ? std::numeric_limits<double>::quiet_NaN()
                                                       : std::numeric_limits<double>::infinity();
            row.value[index_of(method::rounded_exact)] = reference_value(row);
        }
    };
    list_rows_with_asked<F>(terms, ends, choice, use_threads, how, setup, rows, row_paths);
    return rows;
}

