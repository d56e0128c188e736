// All terminal calls of the program live here.
#include "recio/platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "recio/platform/files.h"

namespace {

int tty_fd = -2;  // -2: not opened yet, -1: no controlling terminal
termios saved_settings;

// Where the terminal's settings stand. A control event ends the process on
// its own thread while the main thread may be just entering the wait, so the
// restore on the way out and the change into key mode can meet:
// - untouched: the user's settings are in force; key mode may be entered;
// - changing: the main thread is between reading the settings and setting
//   key mode; a restore waits for it (two calls, never a blocking one);
// - key_mode: saved_settings holds the user's settings, to be given back;
// - suspended: key mode was taken off while the job is stopped (Ctrl-Z);
//   the user's settings are in force until the job goes on in the foreground;
// - given_back: the terminal has its settings for good; key mode is never
//   entered again, or it would outlive the process.
enum class terminal_state { untouched, changing, key_mode, suspended, given_back };
std::atomic<terminal_state> state{terminal_state::untouched};

// Exit handlers run on every way out of the process: the normal end, a
// report, a console event and SIGTERM all end through exit.
void register_restore_once() {
    static bool registered = false;
    if (registered) return;
    std::atexit(restore_terminal);
    registered = true;
}

}  // namespace

int controlling_terminal() {
    if (tty_fd == -2) {
        const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        tty_fd = above_standard_streams(fd);
        if (tty_fd < 0) tty_fd = -1;
    }
    return tty_fd;
}

bool terminal_in_foreground(int fd) { return ::tcgetpgrp(fd) == ::getpgrp(); }

namespace {

// Key mode from the settings now in force, which are kept to be given back.
bool set_key_mode(int fd) {
    if (::tcgetattr(fd, &saved_settings) != 0) return false;
    termios raw = saved_settings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

// Moves the state from `from` to changing, waiting out a change under way;
// false when the state is another.
bool begin_change(terminal_state from) {
    for (;;) {
        terminal_state seen = state.load();
        if (seen == terminal_state::changing) {
            sched_yield();
            continue;
        }
        if (seen != from) return false;
        if (state.compare_exchange_strong(seen, terminal_state::changing)) return true;
    }
}

}  // namespace

bool enter_key_mode(int fd) {
    register_restore_once();
    terminal_state expected = terminal_state::untouched;
    if (!state.compare_exchange_strong(expected, terminal_state::changing)) return false;
    const bool changed = set_key_mode(fd);
    state = changed ? terminal_state::key_mode : terminal_state::untouched;
    return changed;
}

void suspend_key_mode() {
    if (!begin_change(terminal_state::key_mode)) return;
    ::tcsetattr(tty_fd, TCSANOW, &saved_settings);
    state = terminal_state::suspended;
}

void resume_key_mode() {
    if (!begin_change(terminal_state::suspended)) return;
    // Continued in the background (`bg`), the job must not touch the
    // terminal; the `fg` that brings it back continues it again.
    const bool resumed = terminal_in_foreground(tty_fd) && set_key_mode(tty_fd);
    state = resumed ? terminal_state::key_mode : terminal_state::suspended;
}

void restore_terminal() {
    for (;;) {
        terminal_state seen = state.load();
        if (seen == terminal_state::changing) {
            sched_yield();
            continue;
        }
        if (seen == terminal_state::given_back) return;
        if (!state.compare_exchange_strong(seen, terminal_state::given_back)) continue;
        if (seen == terminal_state::key_mode) ::tcsetattr(tty_fd, TCSANOW, &saved_settings);
        return;
    }
}

terminal_input look_at_terminal(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return terminal_input::nothing;
        if ((p.revents & (POLLHUP | POLLERR)) != 0) return terminal_input::hung_up;
        return (p.revents & POLLIN) != 0 ? terminal_input::byte : terminal_input::nothing;
    }
}

void discard_typed_input(int fd) { ::tcflush(fd, TCIFLUSH); }
