#include <algorithm>

#include "base/decade.h"
#include "compare/figures/series_value.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/methods/series_terms.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/format_methods.h"
#include "compare/rows/row_figures.h"
#include "engine/binary64_exact_accumulator.h"

namespace {

// Progress is told after about this many terms.
constexpr std::int64_t progress_every = std::int64_t{1} << 20;

// Every method follows the same stream of terms in one loop; each row is
// read off when its count of terms is reached. Unlike binary32's, these
// rows have no pass of sumerr's to take sums from: the ordinary and the
// compensated sums are the methods' own, from term 1 (the ordinary chain of
// sumerr's series starts from +0, and +0 + term 1 is term 1 itself).
template <class F>
std::vector<comparison_row> series_rows(std::int32_t decades, bool alternating, const progress_report& progress) {
    using V = typename F::value;
    std::vector<comparison_row> rows(static_cast<std::size_t>(std::max(decades, 0)));
    if (decades <= 0) return rows;
    format_methods<F> group;
    std::vector<basic_pairwise_sum<F>> pairwise;
    pairwise.reserve(rows.size());
    for (std::int32_t k = 1; k <= decades; ++k) pairwise.emplace_back(decade_end(k));
    binary64_exact_accumulator exact;
    V block[series_block_terms];
    std::int64_t next = 1;
    std::int64_t told = 0;
    for (std::int32_t k = 1; k <= decades; ++k) {
        const std::int64_t end = decade_end(k);
        while (next <= end) {
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, end - next + 1));
            for (std::int32_t j = 0; j < count; ++j) block[j] = format_series_term<F>(next + j, alternating);
            group.take(block, next, count);
            for (basic_pairwise_sum<F>& p : pairwise)
                if (!p.complete()) p.add(block, count);
            for (std::int32_t j = 0; j < count; ++j) exact.add(static_cast<double>(block[j]));
            next += count;
            if (progress && next - 1 - told >= progress_every) {
                told = next - 1;
                progress(k - 1, told);
            }
        }
        comparison_row& row = rows[static_cast<std::size_t>(k - 1)];
        row.format = F::format;
        row.terms = end;
        take_results<F>(group, row);
        row.value[index_of(method::pairwise)] = pairwise[static_cast<std::size_t>(k - 1)].value();
        // Every term is finite (binary16's terms from i = 65520 on are 0).
        row.exact_known = exact.finite();
        row.exact_sum = exact.value();
        row.exact = rounded_to_binary128(row.exact_sum, false);
        row.value[index_of(method::rounded_exact)] = reference_value(row);
        row.series_value = alternating ? alternating_partial_sum(row.terms) : harmonic_partial_sum(row.terms);
        row.has_series_value = true;
        if (progress) progress(k, end);
    }
    return rows;
}

}  // namespace

std::vector<comparison_row> compare_series_in(number_format format, std::int32_t decades, bool alternating,
                                              const progress_report& progress) {
    return with_arithmetic_of(format, [&](auto f) { return series_rows<decltype(f)>(decades, alternating, progress); });
}
