/*
 * Writes the heading of a series table and then its rows into the data file. Rows normally come
 * from a single series_pass; only a traced table of one decade stores its terms and sums them from
 * the array.
 */
#include "session/series_table.h"

#include "base/decade.h"
#include "engine/compensated_sum.h"
#include "engine/series/series.h"
#include "recio/output/layouts.h"
#include "recio/output/output_statement.h"
#include "recio/records/units.h"

namespace {

constexpr const char* title = " Numar de termeni = 10^N";
constexpr const char* header = "   N   SUMA_EF       Corectie          SUMA_obisnuita  SUMA_exacta";

}  // namespace

void write_series_heading() {
    write_formatted(data_file_unit, title_layout, {title});
    write_formatted(data_file_unit, header_layout, {header});
}

void write_series_rows(std::int32_t n, bool alternating, binary32* terms, const trace_sink* trace, evaluation how) {
    if (n == 1 && trace != nullptr) {
        const auto t = static_cast<std::int32_t>(decade_end(1));
        const series_sums sums = generate_series(t, alternating, terms);
        // Must follow generate_series, which fills the terms summed here. The trace records are
        // written during this call, so they precede the row.
        const compensated_result comp = compensated_sum(t, terms, trace);
        write_formatted(data_file_unit, series_row_layout, {1, comp.sum, comp.correction, sums.ordinary, sums.exact});
        return;
    }
    // next_row takes no index, so the pass itself keeps the position: one call per k, in order. n
    // = 3 gives the rows for 10, 100 and 1000 terms.
    series_pass pass(alternating, how);
    for (std::int32_t k = 1; k <= n; ++k) {
        const series_row row = pass.next_row();
        write_formatted(data_file_unit, series_row_layout,
                        {k, row.compensated.sum, row.compensated.correction, row.ordinary, row.exact});
    }
}
