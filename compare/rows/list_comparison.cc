#include "compare/rows/list_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "base/side_by_side.h"
#include "base/stop_request.h"
#include "compare/methods/accumulators.h"
#include "compare/shortcuts/list_chain_sums.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/format_methods.h"
#include "compare/rows/row_figures.h"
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
namespace {

// Where each method's value comes from, every method once, in every format:
// the methods on the ordinary sum's chain (the fields of list_chain_sums)
// and every other streamed method of the table beside them; the pairwise
// sum (its tree) and the reference (from the exact sum) by name.
constexpr std::array on_chain{method::ordinary, method::compensated, method::neumaier, method::wider};
constexpr auto off_chain = without<every_streamed_method, on_chain>();
static_assert(names_every_method_once(
    joined(joined(on_chain, off_chain), std::array{method::pairwise, method::rounded_exact})));

// The streamed sums sumerr forms, which binary32's rows take from its engine
// (with the exact sum); the methods of the chain beside them.
constexpr std::array sumerr_streamed{method::ordinary, method::compensated};
static_assert(names_exactly_those(joined(sumerr_streamed, std::array{method::rounded_exact}),
                                  &method_descriptor::sumerr_forms));
constexpr auto beside_sumerr = without<on_chain, sumerr_streamed>();

// The exact sum of the terms: in the binary32 fixed point for the formats
// held in binary32 (whose values are binary32 numbers), in binary64's for
// binary64.
template <class V>
using exact_sum_of = std::conditional_t<std::is_same_v<V, binary32>, exact_accumulator, binary64_exact_accumulator>;

void add_all(exact_accumulator& exact, const binary32* terms, std::int64_t n) { exact.add(terms, n); }
void add_all(binary64_exact_accumulator& exact, const double* terms, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) exact.add(terms[i]);
}

// Each long loop over the list goes in stretches, with a stop point
// before each (base/stop_request.h): every accumulator takes the terms in
// pieces of any size, in order, with the same results.
template <class Exact, class V>
void add_all_in_stretches(Exact& exact, const V* terms, std::int64_t n) {
    in_stretches(n, [&](std::int64_t from, std::int64_t count) { add_all(exact, terms + from, count); });
}
template <class Group, class V>
void take_in_stretches(Group& group, const V* terms, std::int64_t n) {
    in_stretches(n, [&](std::int64_t from, std::int64_t count) { group.take(terms + from, from + 1, count); });
}
template <class Pairwise, class V>
void add_pairwise_in_stretches(Pairwise& pairwise, const V* terms, std::int64_t n) {
    in_stretches(n, [&](std::int64_t from, std::int64_t count) { pairwise.add(terms + from, count); });
}

binary64_fixed_sum in_binary64_fixed_point(const exact_fixed_sum& sum) { return widened(sum); }
const binary64_fixed_sum& in_binary64_fixed_point(const binary64_fixed_sum& sum) { return sum; }

// sumerr's exact sum is this sum rounded once to binary128 (exact_sum_list);
// the comparison keeps the sum itself too. With an infinity or a NaN among
// binary32 terms, sumerr's sequential rule gives it.
template <class V>
void exact_sum_into(const exact_sum_of<V>& exact, const V* terms, std::int64_t n, comparison_row& row) {
    row.exact_known = exact.finite();
    if (row.exact_known) {
        const auto sum = exact.value();
        row.exact_sum = in_binary64_fixed_point(sum);
        row.exact = rounded_to_binary128(sum, exact.all_negative_zero());
    } else if constexpr (std::is_same_v<V, binary32>) {
        row.exact = exact_sum_list_sequential(static_cast<std::int32_t>(n), terms);
    }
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
// magnitudes); the other streamed methods and the pairwise sum. With
// `FromEngine` (binary32 only), the ordinary and compensated sums are
// sumerr's engine's, the compensated one noting where c last changed.
template <class F, bool FromEngine>
void method_by_method(const typename F::value* terms, std::int64_t n, bool use_threads, evaluation how,
                      const draw_setup& setup, comparison_row& row) {
    using first_group =
        std::conditional_t<FromEngine,
                           streamed_methods<F, beside_sumerr, basic_magnitude_accumulator<F>, basic_ordinary_tracker<F>>,
                           streamed_methods<F, on_chain, basic_magnitude_accumulator<F>>>;
    first_group first(how, setup);
    streamed_methods<F, off_chain> second(how, setup);
    basic_pairwise_sum<F> pairwise(n, draws_from<typename F::draws>(setup, descriptor_of(method::pairwise).key, n));
    [[maybe_unused]] tracked_compensated_result compensated{};
    run_side_by_side(
        [&] {
            exact_sum_of<typename F::value> exact;
            add_all_in_stretches(exact, terms, n);
            exact_sum_into(exact, terms, n, row);
            if constexpr (FromEngine) {
                const auto count = static_cast<std::int32_t>(n);
                row.value[index_of(method::ordinary)] = ordinary_sum_list(count, terms);
                compensated = tracked_compensated_sum(count, terms);
            }
            take_in_stretches(first, terms, n);
        },
        [&] {
            take_in_stretches(second, terms, n);
            add_pairwise_in_stretches(pairwise, terms, n);
        },
        use_threads);
    if constexpr (FromEngine) {
        row.value[index_of(method::compensated)] = compensated.sums.sum;
        row.correction = compensated.sums.correction;
        row.correction_changed = compensated.last_c_change;
        first.values_into(row);
        set_ordinary_marks(row, first.template get<basic_ordinary_tracker<F>>());
        set_magnitudes(row, first.template get<basic_magnitude_accumulator<F>>().sum.value());
    } else {
        take_results<F>(first, row);
    }
    second.values_into(row);
    row.value[index_of(method::pairwise)] = pairwise.value();
}

// binary32's chain: the methods on the ordinary sum's chain in one loop
// (list_chain_sums.h) on one thread; on the other, the methods off the
// chain in the exact sum's loop, where Kahan's chain of four dependent
// additions a term sets the pace and the exact sum's integer work and SumK
// fill its waits. The pairwise sum goes where it evens the two out, after
// the chain.
void shared_chain(const binary32* terms, std::int64_t n, bool use_threads, comparison_row& row) {
    using off_chain_group = streamed_methods<binary32_arithmetic, off_chain>;
    list_chain_sums chain;
    off_chain_group beside;
    pairwise_sum pairwise(n);
    run_side_by_side(
        [&] {
            chain = list_chain_sums_of(terms, n);
            add_pairwise_in_stretches(pairwise, terms, n);
        },
        [&] {
            // Locals of this thread, so that the chains stay in registers.
            exact_accumulator exact;
            off_chain_group local;
            local.start(terms[0]);
            exact.add(terms, 1);
            in_stretches(n - 1, [&](std::int64_t from, std::int64_t count) {
                exact.add_beside(terms + 1 + from, count,
                                 [&](binary32 x, std::int64_t j) { local.add(x, from + j + 2); });
            });
            beside = local;
            exact_sum_into(exact, terms, n, row);
        },
        use_threads);
    row.value[index_of(method::ordinary)] = chain.s;
    row.value[index_of(method::compensated)] = chain.s + chain.c;
    row.correction = chain.c;
    row.correction_changed = chain.c_changed;
    row.ordinary_changed = chain.changed;
    row.ordinary_absorbed = chain.absorbed;
    set_ordinary_partials(row, chain.partials);
    row.value[index_of(method::neumaier)] = chain.s + chain.neumaier_c;
    row.value[index_of(method::wider)] = binary32_arithmetic::narrow(chain.wide);
    set_magnitudes(row, chain.magnitudes.value());
    beside.values_into(row);
    row.value[index_of(method::pairwise)] = pairwise.value();
}

// The row of terms[0 .. n-1] in F: the one row path. The chain is
// binary32's to nearest; the other formats and modes go method by method,
// the methods made for `how`, each with its stream of `setup`.
template <class F>
comparison_row list_row(const typename F::value* terms, std::int64_t n, bool use_threads, evaluation how,
                        sumerr_sums_from from, const draw_setup& setup = {}) {
    comparison_row row;
    row.format = F::format;
    row.rounding = F::mode;
    row.draws = setup;
    if (n <= 0) return row;
    row.terms = n;
    if constexpr (std::is_same_v<F, binary32_arithmetic>) {
        // sumerr's own sums are formed in the hardware's mode, which must be the row's.
        static_assert(F::mode == hardware_mode);
        if (how == evaluation::shortcuts) {
            shared_chain(terms, n, use_threads, row);
        } else if (from == sumerr_sums_from::engine) {
            method_by_method<F, true>(terms, n, use_threads, how, setup, row);
        } else {
            method_by_method<F, false>(terms, n, use_threads, how, setup, row);
        }
    } else {
        method_by_method<F, false>(terms, n, use_threads, how, setup, row);
    }
    // No number is the sum of the magnitudes of an infinity or a NaN: shown
    // as the arithmetic gives it, NaN with a NaN among the terms, else inf.
    if (!row.exact_known) {
        const bool any_nan = std::any_of(terms, terms + n, [](auto x) { return std::isnan(x); });
        row.magnitudes = any_nan ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    }
    row.value[index_of(method::rounded_exact)] = reference_value(row);
    return row;
}

// A list of numbers of the format (held in binary64) in F: binary64's as
// they are, never copied; the others' held in V.
template <class F>
bool list_row_of(const double* values, std::int64_t n, comparison_row& row, bool use_threads, evaluation how,
                 const draw_setup& setup) {
    if (!std::all_of(values, values + n, [](double x) { return std::isfinite(x); })) return false;
    using V = typename F::value;
    if constexpr (std::is_same_v<V, double>) {
        row = list_row<F>(values, n, use_threads, how, sumerr_sums_from::table, setup);
    } else {
        // The values are numbers of the format already: held in V exactly.
        const std::vector<V> terms(values, values + n);
        row = list_row<F>(terms.data(), n, use_threads, how, sumerr_sums_from::table, setup);
    }
    return true;
}

}  // namespace

comparison_row compare_list(const binary32* terms, std::int32_t n, bool use_threads, evaluation how,
                            sumerr_sums_from from) {
    return list_row<binary32_arithmetic>(terms, n, use_threads, how, from);
}

bool compare_list_in(number_format format, const std::vector<double>& values, comparison_row& row, bool use_threads,
                     evaluation how) {
    return compare_list_in(format, values.data(), static_cast<std::int64_t>(values.size()), row, use_threads, how);
}

bool compare_list_in(number_format format, const double* values, std::int64_t n, comparison_row& row, bool use_threads,
                     evaluation how) {
    return compare_list_in(policy_of(format), values, n, row, {}, use_threads, how);
}

bool compare_list_in(arithmetic_policy policy, const std::vector<double>& values, comparison_row& row,
                     const draw_setup& setup, bool use_threads, evaluation how) {
    return compare_list_in(policy, values.data(), static_cast<std::int64_t>(values.size()), row, setup, use_threads,
                           how);
}

bool compare_list_in(arithmetic_policy policy, const double* values, std::int64_t n, comparison_row& row,
                     const draw_setup& setup, bool use_threads, evaluation how) {
    return with_arithmetic_of(policy, [&](auto f) {
        return list_row_of<decltype(f)>(values, n, row, use_threads, how, setup);
    });
}
