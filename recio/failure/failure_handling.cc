#include "recio/failure/failure_handling.h"

#include "recio/failure/console_control.h"
#include "recio/failure/failure_report.h"
#include "recio/failure/processor_exception.h"
#include "recio/platform/files.h"
#include "recio/platform/floating_point_env.h"
#include "recio/platform/signals.h"

void init_failure_handling() {
    set_floating_point_environment();
    create_report_context();
    ignore_write_signals();
    // Without the thread console events keep their default action: the
    // process still ends, only without a report.
    start_console_event_thread(on_console_control);
    install_exception_handlers(report_exception);
}
