// What a console control event does to the running program.
#pragma once

#include "recio/platform/signals.h"

struct console_event_entry {
    const char* name;  // shown in report 200
    int exit_status;
};

const console_event_entry& console_event_info(console_event event);

// Writes report 200 naming the event, with the traceback of the calling
// thread, and ends the process with the event's status. Runs on the thread
// that waits for console events, while the main thread goes on.
[[noreturn]] void on_console_control(console_event event);
