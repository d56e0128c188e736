/*
 * Runs a program on a new pseudo-terminal and drives it through the master side. Whatever the
 * child shows gathers in seen_, which wait_for searches and finish goes on filling until the child
 * has ended. Once finish has reaped the child, reaped_ keeps the destructor and running() from
 * using its pid again.
 */
#include "support/terminal_child.h"

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

terminal_child::terminal_child(const child_setup& setup, bool line_mode) {
    // The terminal's modes are set on the slave side before the child
    // exists: a child that writes at once must meet the modes the test
    // reads with (a line end converted to CR LF would hide a marker).
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (!line_mode) mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    mode.c_lflag |= ISIG;
    tcsetattr(slave, TCSANOW, &mode);
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        if (login_tty(slave) != 0) _exit(127);
        exec_child(setup);
    }
    // With this copy left open, the master would never report the terminal closed after the
    // child's end.
    close(slave);
}

terminal_child::~terminal_child() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

terminal_child::read_result terminal_child::read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return read_result::nothing;
    char chunk[4096];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) return read_result::closed;  // EIO: no process has the terminal open any more
    seen_.append(chunk, static_cast<std::size_t>(n));
    return read_result::data;
}

bool terminal_child::wait_for(const std::string& marker) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The search covers all of seen_, so a marker shown before the call, or split between two
    // reads, is found too.
    while (seen_.find(marker) == std::string::npos) {
        if (master_ < 0 || std::chrono::steady_clock::now() > deadline) return false;
        if (read_some(200) == read_result::closed) return false;
    }
    return true;
}

void terminal_child::type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
}

bool terminal_child::running() const {
    siginfo_t info{};
    // WNOWAIT leaves the ended child for finish to reap; si_pid stays 0 while it has not ended.
    if (reaped_ || waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

void terminal_child::hang_up() {
    close(master_);
    // Makes wait_for give up and spares the destructor a second close.
    master_ = -1;
}

terminal_end terminal_child::finish(int timeout_seconds) {
    terminal_end end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int status = 0;
    rusage usage{};
    bool readable = master_ >= 0;
    // Reading goes on during the wait because a child that fills the terminal's buffer would block
    // and never end. After a kill the loop still runs until the child is reaped.
    while (wait4(pid_, &status, WNOHANG, &usage) == 0) {
        if (!end.timed_out && std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            end.timed_out = true;
        }
        if (readable) {
            readable = read_some(10) != read_result::closed;
        } else {
            usleep(10000);
        }
    }
    reaped_ = true;
    // The last output can outlive the child; the zero timeout takes what is there without waiting
    // for more.
    while (readable && read_some(0) == read_result::data) {
    }
    if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    // User 0.7 s and system 0.6 s give 0 + 1300000 * 1e-6 = 1.3.
    end.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return end;
}
