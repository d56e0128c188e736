#include "recio/platform/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "recio/platform/files.h"
#include "recio/platform/leftovers.h"
#include "recio/platform/signals.h"

extern char** environ;

namespace {

// How often a child that has closed its output but not ended is looked at.
constexpr int linger_look_milliseconds = 10;

// Spawn attributes that give the child a clean signal state.
struct clean_signals {
    posix_spawnattr_t attr{};
    bool ready = false;
    clean_signals() {
        if (posix_spawnattr_init(&attr) != 0) return;
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (const int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&defaults, s);
        ready = posix_spawnattr_setsigmask(&attr, &none) == 0 && posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
                posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~clean_signals() { posix_spawnattr_destroy(&attr); }
};

}  // namespace

namespace {

// The moment a child has to end by, if it has one.
class time_limit {
public:
    explicit time_limit(long long milliseconds)
        : set_(milliseconds > 0), end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) {}
    // For poll: the milliseconds left (rounded up), 0 once past, -1 without a limit.
    int poll_timeout() const {
        if (!set_) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
    }
    bool is_set() const { return set_; }
    bool passed() const { return poll_timeout() == 0; }

private:
    bool set_;
    std::chrono::steady_clock::time_point end_;
};

// Hands `input` to the child's standard input and, when `output` is given,
// collects its standard output, both at once (poll), so that neither side
// waits for the other with a full pipe; stops at the time limit
// (`timed_out`). Returns the first errno value of a failed transfer, 0 when
// none failed. Closes both descriptors (-1: none).
int transfer(int to_child, std::string_view input, int from_child, std::string* output, const time_limit& limit,
             bool& timed_out) {
    int first_error = 0;
    std::size_t sent = 0;
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    char chunk[65536];
    while (to_child >= 0 || from_child >= 0) {
        pollfd fds[2] = {{to_child, POLLOUT, 0}, {from_child, POLLIN, 0}};
        const int ready = poll(fds, 2, limit.poll_timeout());
        if (ready < 0) {
            if (errno == EINTR) continue;
            first_error = errno;
            break;
        }
        if (ready == 0) {
            timed_out = true;
            break;
        }
        if (to_child >= 0 && fds[0].revents != 0) {
            // Never more than the pipe surely takes at once: the write must not block.
            const ssize_t n = write(to_child, input.data() + sent, std::min<std::size_t>(input.size() - sent, 4096));
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                // A child that ends without reading all of it (EPIPE, the
                // signal being ignored here): its exit status tells more.
                if (first_error == 0) first_error = errno;
                sent = input.size();
            } else if (n > 0) {
                sent += static_cast<std::size_t>(n);
            }
            if (sent == input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
        if (from_child >= 0 && fds[1].revents != 0) {
            const ssize_t n = read(from_child, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0 && first_error == 0) first_error = errno;
                close(from_child);
                from_child = -1;
            } else {
                output->append(chunk, static_cast<std::size_t>(n));
            }
        }
    }
    if (to_child >= 0) close(to_child);
    if (from_child >= 0) close(from_child);
    return first_error;
}

// Waits until the child has ended, leaving it unreaped (reap_child follows).
// At the time limit (also when the transfer ran into it: `timed_out` set
// already) the child is killed and the wait goes on for its end. A child
// that has closed its output is usually gone already; one that lingers is
// looked at every few milliseconds until the limit. False with errno set when
// the wait fails.
bool wait_for_end(pid_t pid, const time_limit& limit, bool& timed_out) {
    if (timed_out) kill_child(pid);
    for (;;) {
        const int options = WEXITED | WNOWAIT | (limit.is_set() && !timed_out ? WNOHANG : 0);
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, options) != 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (info.si_pid == pid) return true;
        if (limit.passed()) {
            kill_child(pid);
            timed_out = true;
        } else {
            sleep_milliseconds(linger_look_milliseconds);
        }
    }
}

}  // namespace

child_end run_with_input(const std::vector<std::string>& args, std::string_view input, std::string* output,
                         long long time_limit_ms) {
    child_end end;
    int input_pipe[2];
    int output_pipe[2] = {-1, -1};
    if (pipe2(input_pipe, O_CLOEXEC) != 0) {
        end.error = errno;
        return end;
    }
    if (output != nullptr && pipe2(output_pipe, O_CLOEXEC) != 0) {
        end.error = errno;
        close(input_pipe[0]);
        close(input_pipe[1]);
        return end;
    }
    posix_spawn_file_actions_t actions;
    clean_signals signals;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int spawned = posix_spawn_file_actions_init(&actions);
    if (spawned == 0) spawned = posix_spawn_file_actions_adddup2(&actions, input_pipe[0], standard_input_fd);
    if (spawned == 0 && output != nullptr)
        spawned = posix_spawn_file_actions_adddup2(&actions, output_pipe[1], standard_output_fd);
    pid_t pid = -1;
    if (spawned == 0 && !signals.ready) spawned = EINVAL;
    if (spawned == 0) {
        spawned = start_child(
            pid, [&] { return posix_spawnp(&pid, argv[0], &actions, &signals.attr, argv.data(), environ); });
    }
    posix_spawn_file_actions_destroy(&actions);
    close(input_pipe[0]);
    if (output != nullptr) close(output_pipe[1]);
    if (spawned != 0) {
        close(input_pipe[1]);
        if (output != nullptr) close(output_pipe[0]);
        end.error = spawned;
        return end;
    }
    end.started = true;
    const time_limit limit(time_limit_ms);
    end.error = transfer(input_pipe[1], input, output_pipe[0], output, limit, end.timed_out);
    if (!wait_for_end(pid, limit, end.timed_out)) {
        end.error = errno;
        // Ended and forgotten all the same: its id must not be signalled
        // later, and the reaping must not wait on a child still running.
        kill_child(pid);
        reap_child(pid);
        return end;
    }
    const int status = reap_child(pid);
    if (status == -1) {
        end.error = ECANCELED;  // the process is ending: the child was ended with it
        return end;
    }
    if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}
