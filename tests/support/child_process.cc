/*
 * Starts a program with fork and execv, feeds its standard input and collects its output and way
 * of ending. The started_child constructor wires the pipes, finish drains both outputs and then
 * reaps the child, and the destructor kills a child that was not finished. Between them, out_,
 * err_ and reaped_ record what is still to be released, so finish can be called once per object.
 * run_child joins these steps for tests that need no access to the running child.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

// End of file and a read error both clear `open`, which ends the polling of that stream.
void read_into(int fd, std::string& to, bool& open) {
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) {
        open = false;
        return;
    }
    to.append(chunk, static_cast<std::size_t>(n));
}

}  // namespace

void exec_child(const child_setup& setup) {
    if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) _exit(126);
    // putenv keeps the pointer instead of copying, so the strings in `setup` must live until
    // execv.
    for (const std::string& e : setup.env) putenv(const_cast<char*>(e.c_str()));
    for (const resource_limit& l : setup.limits) {
        const rlimit limit{static_cast<rlim_t>(l.value), static_cast<rlim_t>(l.value)};
        if (setrlimit(l.resource, &limit) != 0) _exit(126);
    }
    // Ignored signals stay ignored across execv, whereas handlers would be reset.
    for (const int signal : setup.ignored_signals) std::signal(signal, SIG_IGN);
    std::vector<char*> argv;
    for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so args[0] has to be a usable path.
    execv(argv[0], argv.data());
    _exit(127);
}

started_child::started_child(const child_setup& setup) : setup_(setup) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
        if (setup.new_session && setsid() < 0) _exit(126);
        dup2(setup.stdin_fd >= 0 ? setup.stdin_fd : in[0], 0);
        dup2(setup.stdout_fd >= 0 ? setup.stdout_fd : out[1], 1);
        // Comes after descriptor 1 is set up, so that with stderr_to_stdout it duplicates the
        // output chosen there; closing 1 further down then leaves 2 working.
        dup2(setup.stderr_to_stdout ? 1 : err[1], 2);
        // If the child kept in[1], it would hold its own input open and never see its end.
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (setup.stdout_closed) close(1);
        exec_child(setup);
    }
    // While the parent held the write ends, reading the outputs would not reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (setup.stdin_fd < 0 && !setup.stdin_text.empty()) {
        if (write(in[1], setup.stdin_text.data(), setup.stdin_text.size()) < 0) std::abort();
    }
    close(in[1]);
    out_ = out[0];
    err_ = err[0];
}

started_child::~started_child() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {out_, err_}) {
        if (fd >= 0) close(fd);
    }
}

child_result started_child::finish() {
    child_result result;
    // The time limit counts from this call, not from the start of the child.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup_.timeout_seconds);
    const auto enforce_deadline = [&] {
        if (!result.timed_out && std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            result.timed_out = true;
        }
    };
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        enforce_deadline();
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        // poll skips a negative descriptor, so a finished stream no longer wakes the loop.
        fds[0].fd = out_open ? out_ : -1;
        fds[1].fd = err_open ? err_ : -1;
        // The 200 ms limit brings a silent child back to the deadline check.
        if (poll(fds, 2, 200) <= 0) continue;
        if (fds[0].revents != 0) read_into(out_, result.out, out_open);
        if (fds[1].revents != 0) read_into(err_, result.err, err_open);
    }
    close(out_);
    close(err_);
    out_ = err_ = -1;
    // The streams may close before the child ends (an output given as a
    // file): the wait for its end is bounded as well.
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        enforce_deadline();
        usleep(2000);
    }
    // Keeps the destructor from signalling a process id the system may have reused.
    reaped_ = true;
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

child_result run_child(const child_setup& setup) { return started_child(setup).finish(); }

child_setup sumerr_setup(const std::string& directory, const std::string& typed,
                         const std::vector<std::string>& arguments) {
    child_setup setup;
    setup.args = {SUMERR_BINARY};
    setup.args.insert(setup.args.end(), arguments.begin(), arguments.end());
    setup.directory = directory;
    setup.env = {sanitizer_env()};
    setup.stdin_text = typed;
    setup.new_session = true;
    return setup;
}

std::string test_program(const std::string& name) { return std::string(SUMERR_TEST_PROG_DIR) + "/" + name; }

std::string sanitizer_env() {
    return "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:use_sigaltstack=0";
}

// The last piece may lack its line end: "a\r\nb" gives "a\r\n" and "b".
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        end = end == std::string::npos ? text.size() : end + 2;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::string program_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "";
    std::size_t at = 0;
    // `<=` lets a trailing colon count as an empty entry, meaning the current folder: in "/bin:"
    // the second pass starts at 5, the string's size.
    while (at <= folders.size()) {
        std::size_t colon = folders.find(':', at);
        if (colon == std::string::npos) colon = folders.size();
        const std::string folder = folders.substr(at, colon - at);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = colon + 1;
    }
    return "";
}
