/*
 * Reads the data file front to back from one record_source: the control text, the count with the
 * trace flag, then the values. read_run_parameters must therefore run before read_data_list on the
 * same source.
 */
#include "session/run_parameters.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "recio/failure/allocate_array.h"
#include "recio/input/fixed_text_reader.h"
#include "recio/input/list_reader.h"

namespace {
constexpr std::size_t control_length = 80;
}  // namespace

run_mode mode_of(const char* control) {
    // Takes exactly three characters, so control needs no terminator but must hold at least three.
    // "Armonic" selects the harmonic series; " Arm", with its leading blank, is a data list.
    const std::string_view key(control, 3);
    for (std::string_view k : {"arm", "Arm", "ARM"})
        if (key == k) return run_mode::harmonic;
    for (std::string_view k : {"alt", "Alt", "ALT"})
        if (key == k) return run_mode::alternating;
    return run_mode::data_list;
}

run_parameters read_run_parameters(record_source& data, std::int32_t& trace) {
    char control[control_length];
    read_fixed_text(data, control, sizeof control);

    std::int32_t n = 0;
    list_scan_state state;
    begin_list_read(state, data);
    read_list_item(state, data, integer_item(n));
    read_list_item(state, data, logical_item(trace));
    end_list_read(state);
    return {mode_of(control), n};
}

binary32* read_data_list(record_source& data, std::int32_t n) {
    // A count of -5 becomes 0 here; unclamped, its cast to size_t below would turn into a huge
    // length.
    const std::int32_t count = std::max<std::int32_t>(n, 0);
    binary32* terms = allocate_array(count);
    list_scan_state state;
    begin_list_read(state, data);
    read_list_item(state, data, binary32_array_item(terms, static_cast<std::size_t>(count)));
    end_list_read(state);
    return terms;
}
