// All terminal calls of the program live here.
#include "recio/platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "recio/platform/files.h"

namespace {

int tty_fd = -2;  // -2: not opened yet, -1: no controlling terminal
termios saved_settings;
std::atomic<bool> settings_changed{false};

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

bool enter_key_mode(int fd) {
    if (::tcgetattr(fd, &saved_settings) != 0) return false;
    termios raw = saved_settings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    register_restore_once();
    settings_changed = true;
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        settings_changed = false;
        return false;
    }
    return true;
}

void restore_terminal() {
    if (settings_changed.exchange(false)) ::tcsetattr(tty_fd, TCSANOW, &saved_settings);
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
