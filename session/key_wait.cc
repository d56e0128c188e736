// All terminal calls of the program live here.
#include "session/key_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

int tty_fd = -2;  // -2: not opened yet, -1: no controlling terminal
termios saved_settings;
std::atomic<bool> settings_changed{false};

int terminal() {
    if (tty_fd == -2) {
        tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Kept off the standard descriptors, should one of them be closed.
        if (tty_fd >= 0 && tty_fd <= 2) {
            const int moved = ::fcntl(tty_fd, F_DUPFD_CLOEXEC, 3);
            ::close(tty_fd);
            tty_fd = moved;
        }
        if (tty_fd < 0) tty_fd = -1;
    }
    return tty_fd;
}

// A job in the background of its shell may not change the terminal's
// settings (it would be stopped) and cannot read a key from it: for such a
// run there is no console to wait on.
bool in_foreground(int fd) { return ::tcgetpgrp(fd) == ::getpgrp(); }

// Runs from exit(), whichever thread ends the process: a normal end, a failure
// report or a console control event.
void restore_terminal() {
    if (settings_changed.exchange(false)) ::tcsetattr(tty_fd, TCSANOW, &saved_settings);
}

// SIGTERM during the wait ends the process as it always does, but first gives
// the terminal its settings back (exit handlers do not run on a signal's
// default action). tcsetattr and raise are async-signal-safe.
void restore_and_terminate(int sig) {
    if (settings_changed.exchange(false)) ::tcsetattr(tty_fd, TCSANOW, &saved_settings);
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Non-canonical without echo: a single typed byte is enough to end the wait,
// including one typed earlier in canonical mode and still pending. Signal keys
// (Ctrl-C, Ctrl-\) keep their meaning.
bool enter_key_mode(int fd) {
    if (::tcgetattr(fd, &saved_settings) != 0) return false;
    termios raw = saved_settings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    static bool restore_registered = false;
    if (!restore_registered) {
        std::atexit(restore_terminal);
        struct sigaction on_term{};
        on_term.sa_handler = restore_and_terminate;
        sigemptyset(&on_term.sa_mask);
        ::sigaction(SIGTERM, &on_term, nullptr);
        restore_registered = true;
    }
    settings_changed = true;
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        settings_changed = false;
        return false;
    }
    return true;
}

bool byte_pending(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeout_ms);
        if (r >= 0) return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool key_available() {
    const int fd = terminal();
    return fd >= 0 && in_foreground(fd) && byte_pending(fd, 0);
}

void wait_for_key() {
    const int fd = terminal();
    if (fd < 0 || !in_foreground(fd)) return;
    const bool raw = enter_key_mode(fd);
    if (raw) byte_pending(fd, -1);
    restore_terminal();
}
