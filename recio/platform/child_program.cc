#include "recio/platform/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "recio/platform/files.h"

extern char** environ;

namespace {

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

child_end run_with_input(const std::vector<std::string>& args, std::string_view input) {
    child_end end;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        end.error = errno;
        return end;
    }
    posix_spawn_file_actions_t actions;
    clean_signals signals;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int spawned = posix_spawn_file_actions_init(&actions);
    if (spawned == 0) spawned = posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], standard_input_fd);
    pid_t pid = -1;
    if (spawned == 0) spawned = signals.ready ? posix_spawnp(&pid, argv[0], &actions, &signals.attr, argv.data(), environ) : EINVAL;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[0]);
    if (spawned != 0) {
        close(pipe_ends[1]);
        end.error = spawned;
        return end;
    }
    end.started = true;
    // A child that ends without reading all of it makes the write fail
    // (EPIPE, the signal being ignored here); its exit status tells more.
    int write_error = 0;
    if (!write_all(pipe_ends[1], input.data(), input.size(), write_error)) end.error = write_error;
    close(pipe_ends[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            end.error = errno;
            return end;
        }
    }
    if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}
