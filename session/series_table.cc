#include "session/series_table.h"

#include <algorithm>

#include "engine/compensated_sum.h"
#include "engine/series.h"
#include "session/trace_flag.h"
#include "recio/failure/allocate_array.h"
#include "recio/output/layouts.h"
#include "recio/output/output_statement.h"
#include "recio/records/units.h"

namespace {

constexpr const char* title = " Numar de termeni = 10^N";
constexpr const char* header = "   N   SUMA_EF       Corectie          SUMA_obisnuita  SUMA_exacta";

}  // namespace

std::int64_t series_array_size(std::int32_t n) {
    if (n < 0) return 0;
    std::int64_t p = 1;
    for (std::int32_t k = 0; k < n && p < (std::int64_t{1} << 40); ++k) p *= 10;
    return p;
}

std::int32_t power_of_ten(std::int32_t k) {
    if (k < 0) return 0;
    std::int32_t p = 1;
    for (std::int32_t j = 0; j < k && j < 9; ++j) p *= 10;
    return p;
}

void series_table(std::int32_t n, bool alternating) {
    write_formatted(data_file_unit, title_layout, {title});
    write_formatted(data_file_unit, header_layout, {header});
    // The array is created for its failures (179, 41) but never touched: the
    // rows come from one pass that stores no term. Only a traced table (one
    // decade, 10 terms) fills it, to show the summation step by step.
    binary32* terms = allocate_array(series_array_size(n));
    if (n > 1) trace_flag = 0;
    if (n == 1 && trace_on()) {
        const std::int32_t t = power_of_ten(1);
        const series_sums sums = generate_series(t, alternating, terms);
        const compensated_result comp = compensated_sum(t, terms, true);
        write_formatted(data_file_unit, series_row_layout, {1, comp.sum, comp.correction, sums.ordinary, sums.exact});
        return;
    }
    series_pass pass(alternating);
    for (std::int32_t k = 1; k <= n; ++k) {
        const series_row row = pass.next_row();
        write_formatted(data_file_unit, series_row_layout,
                        {k, row.compensated.sum, row.compensated.correction, row.ordinary, row.exact});
    }
}
