#include "compare/rows/list_comparison.h"

#include "base/side_by_side.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/figures/ulp_error.h"
#include "compare/rows/row_figures.h"
#include "engine/exact_accumulator.h"
#include "engine/list_sums.h"
#include "engine/tracked_compensated_sum.h"

comparison_row compare_list(const binary32* terms, std::int32_t n, bool use_threads) {
    comparison_row row;
    if (n <= 0) return row;
    row.terms = n;

    // Two groups of about equal cost: sumerr's three sums (its compensated
    // sum noting where c last changed), Neumaier's, the binary64 sum and the
    // ordinary sum's marks; Kahan's (its correction is a chain of four additions per term),
    // SumK and the pairwise sum.
    fused_accumulators<neumaier_accumulator, binary64_accumulator, ordinary_tracker> first;
    fused_accumulators<kahan_accumulator, sum_k3_accumulator> second;
    pairwise_sum pairwise(n);
    tracked_compensated_result compensated{};
    run_side_by_side(
        [&] {
            // sumerr's exact sum is this sum rounded once to binary128
            // (exact_sum_list); the comparison keeps the sum itself too.
            exact_accumulator exact;
            exact.add(terms, n);
            row.exact_known = exact.finite();
            if (row.exact_known) {
                const exact_fixed_sum sum = exact.value();
                row.exact_sum = widened(sum);
                row.exact = rounded_to_binary128(sum, exact.all_negative_zero());
            } else {
                row.exact = exact_sum_list_sequential(n, terms);
            }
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
    const ordinary_tracker& ordinary = first.get<ordinary_tracker>();
    row.ordinary_changed = ordinary.changed;
    row.ordinary_absorbed = ordinary.absorbed;
    row.ordinary_partials = ordinary.partials;
    row.correction_changed = compensated.last_c_change;
    row.value[index_of(method::kahan)] = second.get<kahan_accumulator>().value();
    row.value[index_of(method::neumaier)] = first.get<neumaier_accumulator>().value();
    row.value[index_of(method::pairwise)] = pairwise.value();
    row.value[index_of(method::sum_k3)] = second.get<sum_k3_accumulator>().value();
    row.value[index_of(method::binary64)] = first.get<binary64_accumulator>().value();
    row.magnitudes = first.get<binary64_accumulator>().magnitudes;
    row.value[index_of(method::rounded_exact)] = reference_value(row);
    return row;
}
