#include "recio/failure/failure_handling.h"

#include <new>

#include "base/failure_number.h"

#include "recio/failure/console_control.h"
#include "recio/failure/failure_report.h"
#include "recio/failure/processor_exception.h"
#include "recio/platform/files.h"
#include "recio/platform/floating_point_env.h"
#include "recio/platform/signals.h"

namespace {

// Memory held back from the start for the report of a failed allocation: the
// report and its traceback need a little of the heap, which is gone just then.
constexpr std::size_t report_reserve_size = 256 * 1024;
char* report_reserve = nullptr;

// Memory asked for with new (a vector, a string, on any thread) that the
// system refuses: report 41, as for an array that cannot be created, never
// an exception out of the program. The reserve is given back first; should
// the report itself find no memory after that, new throws as it would
// without a handler.
void report_no_memory() {
    std::set_new_handler(nullptr);
    delete[] report_reserve;
    report_reserve = nullptr;
    report_statement_failure(msg::no_memory);
}

}  // namespace

void init_failure_handling() {
    set_floating_point_environment();
    create_report_context();
    ignore_write_signals();
    // Without the thread console events keep their default action: the
    // process still ends, only without a report.
    start_console_event_thread(on_console_control);
    install_exception_handlers(report_exception);
    report_reserve = new (std::nothrow) char[report_reserve_size];
    std::set_new_handler(report_no_memory);
}
