#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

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
    for (const std::string& e : setup.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

child_result run_child(const child_setup& setup) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setup.new_session && setsid() < 0) _exit(126);
        dup2(setup.stdin_fd >= 0 ? setup.stdin_fd : in[0], 0);
        dup2(setup.stdout_fd >= 0 ? setup.stdout_fd : out[1], 1);
        dup2(setup.stderr_to_stdout ? 1 : err[1], 2);
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        exec_child(setup);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (setup.stdin_fd < 0 && !setup.stdin_text.empty()) {
        if (write(in[1], setup.stdin_text.data(), setup.stdin_text.size()) < 0) std::abort();
    }
    close(in[1]);

    child_result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup.timeout_seconds);
    const auto enforce_deadline = [&] {
        if (!result.timed_out && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            result.timed_out = true;
        }
    };
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        enforce_deadline();
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        fds[0].fd = out_open ? out[0] : -1;
        fds[1].fd = err_open ? err[0] : -1;
        if (poll(fds, 2, 200) <= 0) continue;
        if (fds[0].revents != 0) read_into(out[0], result.out, out_open);
        if (fds[1].revents != 0) read_into(err[0], result.err, err_open);
    }
    close(out[0]);
    close(err[0]);
    // The streams may close before the child ends (an output given as a
    // file): the wait for its end is bounded as well.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        enforce_deadline();
        usleep(2000);
    }
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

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
