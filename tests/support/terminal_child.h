// A child process on a pseudo-terminal of its own: the terminal is its
// controlling terminal (the child leads a new session) and all three of its
// standard streams. The test types into the terminal and reads what it shows.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/child_process.h"

struct terminal_end {
    int exit_status = -1;  // -1 when ended by a signal
    int signal = 0;
    bool timed_out = false;
    double cpu_seconds = 0;  // the child's user and system time
};

class terminal_child {
public:
    // Starts setup.args in setup.directory with setup.env added. Output
    // processing is off, so what the child writes is seen byte for byte.
    // With `line_mode` the terminal keeps its usual line editing and echo;
    // without, both are off. Typed control characters raise their signals.
    terminal_child(const child_setup& setup, bool line_mode);
    // A child still running is killed and reaped; the terminal is closed.
    ~terminal_child();
    terminal_child(const terminal_child&) = delete;
    terminal_child& operator=(const terminal_child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The master side, for the terminal's settings; -1 after hang_up().
    int master() const { return master_; }
    // Everything the child has shown so far.
    const std::string& seen() const { return seen_; }

    // Reads what the child shows until `marker` has appeared (true), or the
    // child is gone or 20 s have passed (false).
    bool wait_for(const std::string& marker);
    void type(const std::string& bytes);
    // True while the child has not ended (it is not reaped).
    bool running() const;
    // Closes the master side: the terminal goes away.
    void hang_up();
    // Waits for the child's end, reading what it shows meanwhile; kills it
    // when it is still running after `timeout_seconds`.
    terminal_end finish(int timeout_seconds = 20);

private:
    enum class read_result { data, nothing, closed };
    read_result read_some(int timeout_ms);

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    std::string seen_;
};
