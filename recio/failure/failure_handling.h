// Start-up of the process: what decides how failures are handled.
#pragma once

// Called once, first thing in the process entry and before any other thread
// exists: sets the floating-point environment, prepares tracebacks, starts
// the thread that takes console control events, installs the handlers of
// processor exceptions and makes a failed allocation (new) report 41.
void init_failure_handling();
