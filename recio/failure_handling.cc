#include "recio/failure_handling.h"

#include "recio/console_control.h"
#include "recio/failure_report.h"
#include "recio/floating_point_env.h"
#include "recio/platform_files.h"
#include "recio/platform_signals.h"
#include "recio/processor_exception.h"

void init_failure_handling() {
    set_floating_point_environment();
    create_report_context();
    ignore_write_signals();
    // Without the thread console events keep their default action: the
    // process still ends, only without a report.
    start_console_event_thread(on_console_control);
    install_exception_handlers(report_exception);
}
