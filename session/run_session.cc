#include "session/run_session.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/evaluation.h"
#include "engine/compensated_sum.h"
#include "engine/list_sums.h"
#include "recio/input/data_file.h"
#include "recio/input/list_reader.h"
#include "recio/output/layouts.h"
#include "recio/output/output_statement.h"
#include "recio/records/unit_record_source.h"
#include "recio/records/units.h"
#include "session/key_wait.h"
#include "session/series_table.h"
#include "session/trace_records.h"

namespace {

constexpr const char* prompt = " Input file name: ";
constexpr const char* data_list_header = "   SUMA_EF       Corectie          SUMA_obisnuita  SUMA_exacta";
constexpr const char* closing_message = "Apasa orice tasta";

constexpr std::size_t file_name_length = 260;

void read_file_name(char* name) {
    unit_record_source console(console_input_unit);
    list_scan_state state;
    begin_list_read(state, console);
    read_list_item(state, console, text_item(name, file_name_length));
    end_list_read(state);
}

// The data list: the header and the row of the four results of the max(n, 0)
// values read. With no values the row shows the sum of no terms, 0 in every
// column.
void write_data_list(std::int32_t n, const binary32* terms, const trace_sink* trace, evaluation how) {
    const std::int32_t count = std::max<std::int32_t>(n, 0);
    data_list_sums sums;
    if (count >= 1) sums = sums_of_data_list(count, terms, trace, how);
    write_formatted(data_file_unit, header_layout, {data_list_header});
    write_formatted(data_file_unit, data_row_layout,
                    {sums.compensated.sum, sums.compensated.correction, sums.ordinary, sums.exact});
}

}  // namespace

namespace {

// From the open data file to its results.
void compute_into_data_file() {
    // Every shortcut, each proven to give the bits of the rule as written:
    // the one switch for the reading and the sums (base/evaluation.h).
    constexpr evaluation how = evaluation::shortcuts;
    unit_record_source data(data_file_unit);
    data_request request = read_data_parameters(data);
    // A series table's title and header are written before its term array is
    // created: an array that cannot be created is reported after them.
    if (request.mode != run_mode::data_list) write_series_heading();
    read_terms(data, request, how);
    const trace_sink* const trace = request.trace ? &trace_records : nullptr;
    switch (request.mode) {
        case run_mode::harmonic: write_series_rows(request.n, false, request.terms, trace, how); break;
        case run_mode::alternating: write_series_rows(request.n, true, request.terms, trace, how); break;
        case run_mode::data_list: write_data_list(request.n, request.terms, trace, how); break;
    }
}

}  // namespace

void run_session() {
    write_formatted(console_output_unit, prompt_layout, {prompt});

    char name[file_name_length];
    std::memset(name, ' ', sizeof name);
    read_file_name(name);
    open_data_file(std::string_view(name, sizeof name));
    compute_into_data_file();

    write_formatted(console_output_unit, closing_layout, {closing_message});
    wait_for_key();
}

void run_session_on(std::string_view name) {
    open_data_file_as_written(name);
    compute_into_data_file();
}
