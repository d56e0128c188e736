/*
 * Picks the arithmetic a series' rows are made in and leaves the summing to that arithmetic's
 * series_row_path: compare_series fixes binary32, while the format overload of compare_series_in
 * goes through the policy overload, which selects the type at run time.
 */
#include "compare/rows/series_comparison.h"

#include <optional>

#include "compare/methods/format_arithmetic.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/series_rows.h"

std::vector<comparison_row> compare_series(std::int32_t decades, bool alternating, bool use_threads,
                                           evaluation how, sumerr_sums_from from, const method_choice& choice) {
    // Naming fp32 as the terms' format leaves the term rule empty, without which rows_of would not
    // take sumerr's own pass even when `from` is engine. The empty progress_report means no
    // progress is told.
    return series_row_path<binary32_arithmetic>::rows_of(decades, alternating, use_threads, how, from, {}, choice, {},
                                                         number_format::fp32);
}

std::vector<comparison_row> compare_series_in(number_format format, std::int32_t decades, bool alternating,
                                              const progress_report& progress, evaluation how,
                                              const method_choice& choice, std::optional<number_format> terms_format) {
    return compare_series_in(policy_of(format), {}, decades, alternating, progress, how, choice, terms_format);
}

std::vector<comparison_row> compare_series_in(arithmetic_policy policy, const draw_setup& setup, std::int32_t decades,
                                              bool alternating, const progress_report& progress, evaluation how,
                                              const method_choice& choice, std::optional<number_format> terms_format) {
    return with_arithmetic_of(policy, [&](auto f) {
        // With table, binary32 rows asked for here bypass sumerr's pass. An absent terms_format
        // falls back to the policy's own; fp16 terms under an fp32 policy, say, are rounded in the
        // policy's mode, then summed in fp32.
        return series_row_path<decltype(f)>::rows_of(decades, alternating, true, how, sumerr_sums_from::table, progress,
                                                     choice, setup, terms_format.value_or(policy.format));
    });
}
