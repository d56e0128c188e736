#include "recio/failure/console_control.h"

#include <cstdlib>

#include "base/exit_status.h"
#include "base/failure_number.h"
#include "recio/failure/failure_report.h"
#include "recio/failure/process_end.h"
#include "recio/platform/leftovers.h"

const console_event_entry& console_event_info(console_event event) {
    static constexpr console_event_entry entries[] = {
        {"control-C", exit_control_c},
        {"control-BREAK", exit_control_break},
        {"window-CLOSE", exit_window_close},
        {nullptr, exit_terminated},
    };
    return entries[static_cast<int>(event)];
}

void on_console_control(console_event event) {
    const console_event_entry& entry = console_event_info(event);
    // A report that owns the end but stands still writing to standard error
    // is cut short: the process ends with the event's status, without the
    // event's report (standard error takes nothing) and without closing the
    // units, whose failures would be reported there too; the system closes
    // them. The terminal is restored by the exit as on every way out; the
    // temporary files and the child are ended here, as by end_process.
    if (!claim_process_end_for_event()) {
        end_leftovers();
        std::exit(entry.exit_status);
    }
    if (entry.name != nullptr) report_failure(msg::control_event, {0, entry.name, 0});
    end_process(entry.exit_status);
}
