// What the data file says before its values: the control record and the
// parameter record, read the same way by every program of this project.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "recio/records/record_source.h"

enum class run_mode { data_list, harmonic, alternating };

// The mode the control record selects: its first three characters compared
// exactly, with case significant, with arm/Arm/ARM (harmonic series) and
// alt/Alt/ALT (alternating series); anything else is a data list.
run_mode mode_of(const char* control);

// Reads the control record (its first 80 characters) and then the parameter
// statement: the term count, returned, and the trace flag, stored in `trace`
// (left unchanged by a null or a slash, as the list reader leaves any item).
// The count is unchanged from 0 when the statement gives none. A failure ends
// the process with the reader's report.
struct run_parameters {
    run_mode mode;
    std::int32_t n;
};
run_parameters read_run_parameters(record_source& data, std::int32_t& trace);

// Creates the term array of max(n, 0) zero-filled values (allocate_array:
// 179 and 41 as for any array) and reads the values into it with one
// free-form statement, which fetches one record even when there are no
// values. Returns nullptr for no values.
binary32* read_data_list(record_source& data, std::int32_t n);
