/*
 * Computes the row of one data list in a chosen format. compare_list_in turns the run-time format
 * into an arithmetic type, and list_row then takes the exact sum first, runs the fused methods and
 * the pairwise sum over the same terms, and stores the reference last.
 */
#include "compare/methods/accumulators.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/format_methods.h"
#include "compare/rows/row_figures.h"
#include "engine/binary64_exact_accumulator.h"

namespace {

template <class F>
bool list_row(const std::vector<double>& values, comparison_row& row) {
    using V = typename F::value;
    const auto n = static_cast<std::int64_t>(values.size());
    // Clears whatever the caller's row held, even when the list is then refused.
    row = comparison_row{};
    row.format = F::format;
    binary64_exact_accumulator exact;
    for (const double x : values) exact.add(x);
    if (!exact.finite()) return false;
    // An empty list succeeds with 0 terms, and exact_known stays false.
    if (n == 0) return true;
    row.terms = n;
    // The values are numbers of the format already: held in V exactly.
    std::vector<V> terms(values.begin(), values.end());
    format_methods<F> group;
    // Terms are numbered from 1, as in the series.
    group.take(terms.data(), 1, n);
    basic_pairwise_sum<F> pairwise(n);
    pairwise.add(terms.data(), n);
    take_results<F>(group, row);
    row.value[index_of(method::pairwise)] = pairwise.value();
    row.exact_known = true;
    row.exact_sum = exact.value();
    // The flag tells a list made only of -0 from other lists that sum to zero.
    row.exact = rounded_to_binary128(row.exact_sum, exact.all_negative_zero());
    // Comes after the exact fields because it is worked out from the row.
    row.value[index_of(method::rounded_exact)] = reference_value(row);
    return true;
}

}  // namespace

bool compare_list_in(number_format format, const std::vector<double>& values, comparison_row& row) {
    switch (format) {
        case number_format::fp16: return list_row<binary16_arithmetic>(values, row);
        case number_format::bf16: return list_row<bfloat16_arithmetic>(values, row);
        case number_format::fp64: return list_row<binary64_arithmetic>(values, row);
        case number_format::fp32: break;
    }
    return list_row<binary32_arithmetic>(values, row);
}
