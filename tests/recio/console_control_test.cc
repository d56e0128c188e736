// Console control events on a real pseudo-terminal: the child is the
// terminal's session leader, the events are typed (Ctrl-C, Ctrl-\) or come
// from the terminal going away.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "tests/recio/report_shape.h"

namespace {

// Forks failure_probe onto a fresh pseudo-terminal, waits for its ready line, delivers one event,
// then compares the report, exit status and data file with expected values. start_on_terminal
// supplies the pid and the master descriptor, and wait_for gathers output in seen, from which the
// test cuts the report. Output has to be read before master is closed, and exit_status comes last
// because it blocks until the child ends.
struct terminal_child {
    pid_t pid = -1;
    int master = -1;
    std::string seen;

    // Reads what the child shows until `marker` has appeared or the child is gone.
    bool wait_for(const std::string& marker) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (seen.find(marker) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{master, POLLIN, 0};
            // A timeout or an interrupted poll just retries; the 200 ms limit brings a silent
            // child back to the deadline check.
            if (poll(&fd, 1, 200) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(master, chunk, sizeof chunk);
            // On Linux, reading the master after the terminal side has closed fails with EIO
            // instead of returning 0, so both count as the end.
            if (n <= 0) return false;
            seen.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }

    void read_to_end() { wait_for(std::string(1, '\0')); }

    int exit_status() {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

terminal_child start_on_terminal(const std::vector<std::string>& commands) {
    terminal_child child;
    child.pid = forkpty(&child.master, nullptr, nullptr, nullptr);
    if (child.pid == 0) {
        putenv(const_cast<char*>(sanitizer_env().c_str()));
        std::vector<std::string> args = {test_program("failure_probe")};
        args.insert(args.end(), commands.begin(), commands.end());
        // These pointers refer into the strings of args, so args must not change before execv.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit keeps the forked copy from running the test program's exit handlers or flushing
        // its buffers.
        _exit(127);
    }
    // Bytes exactly as written, no echo of what is typed; typed control
    // characters still raise their signals.
    termios mode{};
    tcgetattr(child.master, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    mode.c_lflag |= ISIG;
    tcsetattr(child.master, TCSANOW, &mode);
    return child;
}

TEST(ConsoleControl, EventsReportAndEndWithTheirStatus) {
    struct event_case {
        const char* name;
        const char* typed;  // nullptr: the terminal goes away
        int status;
    };
    const event_case cases[] = {
        {"control-C", "\x03", 130},
        {"control-BREAK", "\x1c", 1},
        {"window-CLOSE", nullptr, 2},
    };
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = dir.write("data.txt", "control\n1 2\nold\n");
        terminal_child child =
            start_on_terminal({"init", "open", path, "read", "1", "fixed", "read", "1", "free", "write", "1",
                               "header", "write", "1", "empty", "ready"});
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(child.wait_for("ready\n")) << child.seen;
        // 6 is the length of "ready\n"; a match at offset 0 starts the report at offset 6.
        const std::size_t report_start = child.seen.find("ready\n") + 6;
        if (c.typed != nullptr) {
            ASSERT_EQ(write(child.master, c.typed, 1), 1);
            child.read_to_end();
            expect_report(child.seen.substr(report_start),
                          {std::string("kavlib: error (200): program aborting due to ") + c.name + " event\r\r\n"});
        }
        // For the window-CLOSE case this hangup is the event itself, so it must precede the wait
        // in exit_status.
        close(child.master);
        EXPECT_EQ(child.exit_status(), c.status);
        // The two reads consume "control" and "1 2", so the writes replace "old" and those first
        // lines survive.
        EXPECT_EQ(dir.read("data.txt"),
                  "control\n1 2\n\r\n\r\n   SUMA_EF       Corectie          SUMA_obisnuita  SUMA_exacta\r\n \r\n");
    }
}

}  // namespace
