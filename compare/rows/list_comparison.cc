#include "compare/rows/list_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/side_by_side.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/list_chain_sums.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/figures/ulp_error.h"
#include "compare/rows/format_methods.h"
#include "compare/rows/row_figures.h"
#include "engine/exact_accumulator.h"
#include "engine/list_sums.h"
#include "engine/tracked_compensated_sum.h"

namespace {

// sumerr's exact sum is this sum rounded once to binary128 (exact_sum_list);
// the comparison keeps the sum itself too.
void exact_sum_into(const exact_accumulator& exact, const binary32* terms, std::int32_t n, comparison_row& row) {
    row.exact_known = exact.finite();
    if (row.exact_known) {
        const exact_fixed_sum sum = exact.value();
        row.exact_sum = widened(sum);
        row.exact = rounded_to_binary128(sum, exact.all_negative_zero());
    } else {
        row.exact = exact_sum_list_sequential(n, terms);
    }
}

// Where each method's value comes from on either pass, every method once:
// sumerr's own sums (its engine's, as sumerr forms them) and the pairwise
// sum by name, the others by these lists, each a group of the methods'
// algorithms in one loop.
constexpr std::array sumerr_sums{method::ordinary, method::compensated, method::rounded_exact};
static_assert(names_exactly_those(sumerr_sums, &method_descriptor::sumerr_forms));

// Method by method: beside sumerr's sums, and beside the pairwise sum.
constexpr std::array beside_sumerr{method::neumaier, method::wider};
constexpr std::array beside_pairwise{method::kahan, method::sum_k3};
static_assert(names_every_method_once(
    joined(joined(sumerr_sums, beside_sumerr), joined(beside_pairwise, std::array{method::pairwise}))));

// The shared chain: on the ordinary sum's chain (list_chain_sums.h), and
// beside the exact sum.
constexpr std::array on_chain{method::ordinary, method::compensated, method::neumaier, method::wider};
constexpr std::array beside_exact{method::kahan, method::sum_k3};
static_assert(names_every_method_once(
    joined(joined(on_chain, beside_exact), std::array{method::pairwise, method::rounded_exact})));

// Each method on its own: sumerr's ordinary and compensated sums as sumerr
// forms them, then every other method as an accumulator of its own.
void method_by_method(const binary32* terms, std::int32_t n, bool use_threads, comparison_row& row) {
    // Two groups of about equal cost: sumerr's three sums (its compensated
    // sum noting where c last changed), Neumaier's, the binary64 sum and the
    // ordinary sum's marks; Kahan's, SumK and the pairwise sum.
    streamed_methods<binary32_arithmetic, beside_sumerr, magnitude_accumulator, ordinary_tracker> first;
    streamed_methods<binary32_arithmetic, beside_pairwise> second;
    pairwise_sum pairwise(n);
    tracked_compensated_result compensated{};
    run_side_by_side(
        [&] {
            exact_accumulator exact;
            exact.add(terms, n);
            exact_sum_into(exact, terms, n, row);
            row.value[index_of(method::ordinary)] = ordinary_sum_list(n, terms);
            compensated = tracked_compensated_sum(n, terms);
            first.take(terms, 1, n);
        },
        [&] {
            second.take(terms, 1, n);
            pairwise.add(terms, n);
        },
        use_threads);
    row.value[index_of(method::compensated)] = compensated.sums.sum;
    row.correction = compensated.sums.correction;
    row.correction_changed = compensated.last_c_change;
    const ordinary_tracker& ordinary = first.get<ordinary_tracker>();
    row.ordinary_changed = ordinary.changed;
    row.ordinary_absorbed = ordinary.absorbed;
    set_ordinary_partials(row, ordinary.partials);
    first.values_into(row);
    set_magnitudes(row, first.get<magnitude_accumulator>().sum.value());
    second.values_into(row);
    row.value[index_of(method::pairwise)] = pairwise.value();
}

// The methods on the ordinary sum's chain in one loop (list_chain_sums.h)
// on one thread; on the other, Kahan's and SumK in the exact sum's loop,
// where Kahan's chain of four dependent additions a term sets the pace and
// the exact sum's integer work and SumK fill its waits. The pairwise sum goes
// where it evens the two out, after the chain.
void shared_chain(const binary32* terms, std::int32_t n, bool use_threads, comparison_row& row) {
    using beside_exact_group = streamed_methods<binary32_arithmetic, beside_exact>;
    list_chain_sums chain;
    beside_exact_group beside;
    pairwise_sum pairwise(n);
    run_side_by_side(
        [&] {
            chain = list_chain_sums_of(terms, n);
            pairwise.add(terms, n);
        },
        [&] {
            // Locals of this thread, so that the chains stay in registers.
            exact_accumulator exact;
            beside_exact_group local;
            local.start(terms[0]);
            exact.add(terms, 1);
            exact.add_beside(terms + 1, n - 1, [&](binary32 x, std::int64_t j) { local.add(x, j + 2); });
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

}  // namespace

comparison_row compare_list(const binary32* terms, std::int32_t n, bool use_threads, evaluation how) {
    comparison_row row;
    if (n <= 0) return row;
    row.terms = n;
    if (how == evaluation::shortcuts) {
        shared_chain(terms, n, use_threads, row);
    } else {
        method_by_method(terms, n, use_threads, row);
    }
    // No number is the sum of the magnitudes of an infinity or a NaN: shown
    // as the arithmetic gives it, NaN with a NaN among the terms, else inf.
    if (!row.exact_known) {
        const bool any_nan = std::any_of(terms, terms + n, [](binary32 x) { return std::isnan(x); });
        row.magnitudes = any_nan ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    }
    row.value[index_of(method::rounded_exact)] = reference_value(row);
    return row;
}
