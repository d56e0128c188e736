// What a console control event does to the running program.
#pragma once

#include "recio/platform/signals.h"

struct console_event_entry {
    const char* name;  // shown in report 200; nullptr: the event ends the run without a report
    int exit_status;
};

const console_event_entry& console_event_info(console_event event);

// Claims the end of the process, writes report 200 naming the event (with
// the traceback of the calling thread) unless the event has no name, and
// ends the process with the event's status. Runs on the thread that waits
// for console events while the main thread goes on, or on the main thread
// when the key wait sees the terminal hang up.
[[noreturn]] void on_console_control(console_event event);
