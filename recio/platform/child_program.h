// Running another program and waiting for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct child_end {
    bool started = false;  // false: it could not be started (`error` says why)
    int error = 0;         // errno of a failure to start, or to hand over the input
    int exit_status = -1;  // when it exited; -1 when a signal ended it
    int signal = 0;        // the signal that ended it
    bool timed_out = false;  // it ran past its time limit and was killed (SIGKILL)
};

// Runs args[0] (found on PATH when it has no slash) with `args`, feeding it
// `input` on its standard input through a pipe and letting it share this
// process's standard error, and its standard output too unless `output` is
// given: then what the child writes there is collected into `output`, through
// a pipe (the child never writes a file of ours itself, so every write of the
// file is one of ours, checked). Returns when it has ended: by itself, or
// killed (SIGKILL) once it has run for `time_limit_ms` milliseconds (0: no
// limit), and reaped. The child is registered (leftovers.h) while it runs,
// so that an end of this process ends it too. It starts with no signal
// blocked and with the default action for the signals this program ignores
// or takes itself.
child_end run_with_input(const std::vector<std::string>& args, std::string_view input,
                         std::string* output = nullptr, long long time_limit_ms = 0);
