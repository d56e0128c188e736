/*
 * Supplies the two callbacks through which a traced sum writes its steps and its closing values to
 * the data file.
 */
#include "session/trace_records.h"

#include "session/digit_count.h"
#include "recio/output/layouts.h"
#include "recio/output/output_statement.h"
#include "recio/records/units.h"

namespace {

void write_step(std::int32_t i, binary32 x, binary32 y) {
    // Tracing begins at step 2, so this test puts the blank record out once.
    if (i == 2) write_empty_free_form(data_file_unit);
    write_formatted(data_file_unit, trace_step_layout,
                    {" s(", output_item::with_width(i, digit_count(i)), ") = ", x, "   err  : ", y});
}

void write_close(binary32 s, binary32 c) {
    write_formatted(data_file_unit, trace_close_layout, {" s    = ", s, "   s_err: ", c});
}

}  // namespace

const trace_sink trace_records{write_step, write_close};
