#include "compare/rows/series_comparison.h"

#include <algorithm>

#include "base/decade.h"
#include "base/side_by_side.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/methods/series_terms.h"
#include "compare/figures/series_value.h"
#include "compare/figures/ulp_error.h"
#include "compare/rows/row_figures.h"
#include "engine/series.h"

namespace {

// Small enough for the first-level cache, large enough that the per-block
// work is nothing beside the per-term work.
constexpr std::int32_t block_terms = 2048;

// Generates the stream of terms 1 .. 10^decades in blocks that never cross a
// row's end, hands each block to `take`, and calls `row_done(k)` after the
// block that ends row k.
template <class Take, class RowDone>
void stream_series(std::int32_t decades, bool alternating, Take&& take, RowDone&& row_done) {
    binary32 block[block_terms];
    std::int64_t next = 1;
    for (std::int32_t k = 1; k <= decades; ++k) {
        const std::int64_t end = decade_end(k);
        while (next <= end) {
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(block_terms, end - next + 1));
            series_terms(next, count, alternating, block);
            take(block, next, count);
            next += count;
        }
        row_done(k);
    }
}

}  // namespace

std::vector<comparison_row> compare_series(std::int32_t decades, bool alternating, bool use_threads) {
    std::vector<comparison_row> rows(static_cast<std::size_t>(std::max(decades, 0)));
    if (decades <= 0) return rows;
    const auto row_of = [&rows](std::int32_t k) -> comparison_row& { return rows[static_cast<std::size_t>(k - 1)]; };

    // Two groups of about equal cost. Here: sumerr's pass, then Neumaier's and
    // the binary64 sum. There: Kahan's (its correction is a chain of four
    // additions per term), SumK and the pairwise sums, one per row, each fed
    // the first 10^k terms.
    const auto sumerr_rows_and_first_group = [&] {
        series_pass pass(alternating);
        for (std::int32_t k = 1; k <= decades; ++k) {
            const series_row r = pass.next_row();
            comparison_row& row = row_of(k);
            row.terms = decade_end(k);
            row.exact = r.exact;
            row.value[index_of(method::ordinary)] = r.ordinary;
            row.value[index_of(method::compensated)] = r.compensated.sum;
            row.correction = r.compensated.correction;
            row.correction_changed = r.last_c_change;
            // The series' exact sums never round (sumerr's pass keeps them
            // in a fixed point), so this always holds the sum itself: a
            // whole count of 2^-149, and so of 2^-1074.
            row.exact_known = fixed_sum_of(r.exact, row.exact_sum);
            row.value[index_of(method::rounded_exact)] = reference_value(row);
            row.series_value = alternating ? alternating_partial_sum(row.terms) : harmonic_partial_sum(row.terms);
            row.has_series_value = true;
        }
        // The ordinary sum once more beside them, for what sumerr's pass
        // does not note: its absorbed terms and its partial sums.
        fused_accumulators<neumaier_accumulator, binary64_accumulator, ordinary_tracker> group;
        stream_series(
            decades, alternating, [&](const binary32* terms, std::int64_t first, std::int32_t count) {
                group.take(terms, first, count);
            },
            [&](std::int32_t k) {
                comparison_row& row = row_of(k);
                row.value[index_of(method::neumaier)] = group.get<neumaier_accumulator>().value();
                row.value[index_of(method::binary64)] = group.get<binary64_accumulator>().value();
                row.magnitudes = group.get<binary64_accumulator>().magnitudes;
                const ordinary_tracker& ordinary = group.get<ordinary_tracker>();
                row.ordinary_changed = ordinary.changed;
                row.ordinary_absorbed = ordinary.absorbed;
                row.ordinary_partials = ordinary.partials;
            });
    };
    const auto second_group = [&] {
        fused_accumulators<kahan_accumulator, sum_k3_accumulator> group;
        std::vector<pairwise_sum> pairwise;
        pairwise.reserve(rows.size());
        for (std::int32_t k = 1; k <= decades; ++k) pairwise.emplace_back(decade_end(k));
        stream_series(
            decades, alternating, [&](const binary32* terms, std::int64_t first, std::int32_t count) {
                group.take(terms, first, count);
                for (pairwise_sum& p : pairwise)
                    if (!p.complete()) p.add(terms, count);
            },
            [&](std::int32_t k) {
                comparison_row& row = row_of(k);
                row.value[index_of(method::kahan)] = group.get<kahan_accumulator>().value();
                row.value[index_of(method::sum_k3)] = group.get<sum_k3_accumulator>().value();
                row.value[index_of(method::pairwise)] = pairwise[static_cast<std::size_t>(k - 1)].value();
            });
    };
    run_side_by_side(sumerr_rows_and_first_group, second_group, use_threads);
    return rows;
}
