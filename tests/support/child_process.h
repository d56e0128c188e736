// Running a program as a child process with its standard streams set up,
// and collecting what it wrote and how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A limit (setrlimit) put on the child before it starts, soft and hard alike.
struct resource_limit {
    int resource;  // RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_NOFILE, ...
    unsigned long long value;
};

struct child_setup {
    std::vector<std::string> args;    // args[0] is the program's path
    std::string directory;            // where it runs; empty: here
    std::vector<std::string> env;     // NAME=VALUE added to the environment
    // Standard input: `stdin_fd` when >= 0, otherwise a pipe given `stdin_text`.
    int stdin_fd = -1;
    std::string stdin_text;
    // Standard output: `stdout_fd` when >= 0, otherwise captured.
    int stdout_fd = -1;
    // Standard output closed, as >&- does (stdout_fd is then unused).
    bool stdout_closed = false;
    // Standard error into standard output, as 2>&1 does.
    bool stderr_to_stdout = false;
    // A session of its own (setsid): no controlling terminal.
    bool new_session = false;
    // Limits and ignored signals the child starts with, as a shell's ulimit
    // and nohup would leave them.
    std::vector<resource_limit> limits;
    std::vector<int> ignored_signals;
    // Killed (SIGKILL) when still running after this long.
    int timeout_seconds = 60;
};

struct child_result {
    int exit_status = -1;  // -1 when ended by a signal
    int signal = 0;
    bool timed_out = false;
    std::string out;
    std::string err;
};

// A child started and left running: the test may signal it, then collects
// what it wrote and how it ended.
class started_child {
public:
    explicit started_child(const child_setup& setup);
    // A child not finished is killed and reaped.
    ~started_child();
    started_child(const started_child&) = delete;
    started_child& operator=(const started_child&) = delete;

    pid_t pid() const { return pid_; }
    // Reads its output until it ends (killed after setup.timeout_seconds).
    child_result finish();

private:
    child_setup setup_;
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool reaped_ = false;
};

child_result run_child(const child_setup& setup);

// In a forked child: enters setup.directory, adds setup.env, sets the limits
// and ignored signals and executes setup.args. Does not return (status 126 or 127 when it cannot).
[[noreturn]] void exec_child(const child_setup& setup);

// The built sumerr with `arguments`, started in `directory` with `typed` on
// standard input (a pipe), in a session of its own so that it never waits for
// a key, under sanitizer_env().
child_setup sumerr_setup(const std::string& directory, const std::string& typed,
                         const std::vector<std::string>& arguments = {});

// The path of a test program built beside the tests.
std::string test_program(const std::string& name);

// ASan and UBSan options under which a child may take its own SIGSEGV on its
// own alternate stack; harmless without sanitizers.
std::string sanitizer_env();

// The full path of `program` as the shell finds it on PATH, or "" when it is
// not installed.
std::string program_on_path(const std::string& program);

// The lines of `text` split after each "\r\n".
std::vector<std::string> crlf_lines(const std::string& text);
