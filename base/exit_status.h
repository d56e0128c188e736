// Every exit status the process can end with, named in one place.
#pragma once

// run_session returned: the normal end.
inline constexpr int exit_normal = 0;

// Console control events. Ctrl-C ends with the status a shell gives a
// program stopped by Ctrl-C, so an interrupted run never looks like a success.
inline constexpr int exit_control_c = 130;
inline constexpr int exit_control_break = 1;
inline constexpr int exit_window_close = 2;
// SIGTERM (a service manager, kill) ends the run without a report, with the
// status a shell gives a program ended by that signal (128 + 15).
inline constexpr int exit_terminated = 143;

// A severe report ends the process with its message number as the status
// (29, 41, 179, ...): the failure numbers of failure_number.h.

// --help or --version could not write its answer on standard output (a closed
// or full output): the status a Linux tool gives for a failed write.
inline constexpr int exit_answer_unwritten = 1;
// The companion's usage errors: a wrong command line, a file --generate
// would replace, a --values table or array whose column is not picked.
inline constexpr int exit_usage = 2;
