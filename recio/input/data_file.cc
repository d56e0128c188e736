/*
 * Reads the data file front to back from one record source, so the calls must keep their order:
 * parameters first, then terms. The mode and count found first decide how large the term array is
 * and whether more records are read at all. A long data list is tried on two threads before the
 * list reader takes it.
 */
#include "recio/input/data_file.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/decade.h"
#include "base/failure_number.h"
#include "recio/failure/allocate_array.h"
#include "recio/failure/failure_report.h"
#include "recio/input/fixed_text_reader.h"
#include "recio/input/list_reader.h"
#include "recio/input/parallel_list.h"

namespace {
constexpr std::size_t control_length = 80;
}  // namespace

run_mode mode_of(const char* control) {
    // Takes three characters without looking for a terminator: "ARMS" is harmonic, "aRm" a data
    // list.
    const std::string_view key(control, 3);
    for (std::string_view k : {"arm", "Arm", "ARM"})
        if (key == k) return run_mode::harmonic;
    for (std::string_view k : {"alt", "Alt", "ALT"})
        if (key == k) return run_mode::alternating;
    return run_mode::data_list;
}

data_request read_data_parameters(record_source& data) {
    char control[control_length];
    read_fixed_text(data, control, sizeof control);

    // A slash leaves later items untouched, so "5 /" gives n = 5 and a false trace flag.
    std::int32_t n = 0;
    std::int32_t flag = 0;  // a logical as the reader stores it: all bits set for true
    list_scan_state state;
    begin_list_read(state, data);
    read_list_item(state, data, integer_item(n));
    read_list_item(state, data, logical_item(flag));
    end_list_read(state);
    return {mode_of(control), n, (flag & 1) != 0, nullptr};
}

void read_terms(record_source& data, data_request& request, evaluation how) {
    if (request.mode != run_mode::data_list) {
        // Sized by decades, not values: n = 3 gives 1000 terms. No record is read.
        request.terms = allocate_array(decade_end(request.n));
        return;
    }
    const std::int32_t count = std::max<std::int32_t>(request.n, 0);
    request.terms = allocate_array(count);
    request.plain_values = read_list_values(data, request.terms, count, how, &request.values_place);
}

bool read_list_values(record_source& data, binary32* terms, std::int32_t count, evaluation how,
                      plain_list_place* place, std::int32_t parallel_from) {
    count = std::max<std::int32_t>(count, 0);
    // With the default minimum, 65535 values go straight to the list reader and 65536 try the two
    // threads.
    const bool parallel = how == evaluation::shortcuts && count >= parallel_from;
    if (parallel && read_plain_list(data, terms, static_cast<std::size_t>(count), true, place)) return true;
    list_scan_state state;
    // Set before begin_list_read, which resets the rest of the state but carries `how` over.
    state.how = how;
    begin_list_read(state, data);
    read_list_item(state, data, binary32_array_item(terms, static_cast<std::size_t>(count)));
    end_list_read(state);
    return false;
}

std::vector<double> read_converted_terms(record_source& data, const data_request& request,
                                         const value_conversion& conversion) {
    const std::int32_t count = std::max<std::int32_t>(request.n, 0);
    // Called for its refusals alone, ahead of the vector's own request for memory.
    allocate_array(count);
    // Memory refused here is report 41 through the program's new handler.
    std::vector<double> values(static_cast<std::size_t>(count), 0.0);
    list_scan_state state;
    begin_list_read(state, data);
    read_list_item(state, data, converted_array_item(values.data(), values.size(), conversion));
    end_list_read(state);
    return values;
}

data_request read_data_file(record_source& data, evaluation how) {
    data_request request = read_data_parameters(data);
    read_terms(data, request, how);
    return request;
}
