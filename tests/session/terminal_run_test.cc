// The whole program on a pseudo-terminal that is its controlling terminal:
// the name typed at the prompt, the final wait for a key, Ctrl-C during that
// wait, and the terminal's settings afterwards.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/results_text.h"
#include "support/temp_folder.h"
#include "support/terminal_child.h"
#include "tests/recio/failure/report_shape.h"

namespace {

const std::string closing_shown = "\r\nApasa orice tasta\r\n";

child_setup sumerr_in(const temp_folder& dir) {
    child_setup setup;
    setup.args = {SUMERR_BINARY};
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    return setup;
}

// Starts sumerr on a terminal with its usual line editing and echo, and
// types the data file's name followed by `typed_after`.
void type_name(terminal_child& child, const std::string& typed_after = "") {
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for(" Input file name: ")) << child.seen();
    child.type("data.txt\n" + typed_after);
}

// Line editing and echo, as a user's terminal has them.
tcflag_t line_modes(int master) {
    termios mode{};
    if (tcgetattr(master, &mode) != 0) return 0;
    return mode.c_lflag & (ICANON | ECHO);
}

// True once the wait has put the terminal into key mode (no line editing,
// no echo): from then on the child is in the wait or past it.
bool wait_for_key_mode(int master) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line_modes(master) != 0u) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Types the name and returns once the run waits for a key.
void run_until_the_wait(terminal_child& child) {
    type_name(child);
    ASSERT_TRUE(child.wait_for(closing_shown)) << child.seen();
    ASSERT_TRUE(wait_for_key_mode(child.master())) << "the wait did not begin";
}

// Ctrl-C typed: the run ends with report 200 on the terminal and status 130.
void type_control_c(terminal_child& child) {
    child.type("\x03");
    const terminal_end end = child.finish(10);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_status, 130);
    const std::size_t report = child.seen().find("kavlib");
    ASSERT_NE(report, std::string::npos) << child.seen();
    expect_report(child.seen().substr(report), {"kavlib: error (200): program aborting due to control-C event\r\r\n"});
}

// The child's user and system time so far, from /proc.
double cpu_seconds_so_far(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // After the command name in parentheses: fields 3, 4, ...; utime and
    // stime are fields 14 and 15, in clock ticks.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string skip;
    for (int field = 3; field < 14; ++field) fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(TerminalRun, KeyTypedDuringTheComputationEndsTheWaitAtOnce) {
    temp_folder dir;
    dir.write("data.txt", "arm\n7 F\n");
    terminal_child child(sumerr_in(dir), true);
    // The key is typed on the heels of the name, long before the table of
    // seven decades is done.
    type_name(child, "k");
    ASSERT_TRUE(child.wait_for(closing_shown)) << child.seen();
    const terminal_end end = child.finish(10);
    EXPECT_FALSE(end.timed_out) << "the pending key did not end the wait";
    EXPECT_EQ(end.exit_status, 0);
    const std::string file = dir.read("data.txt");
    EXPECT_NE(file.find("\r\n\r\n   7  "), std::string::npos) << file;
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
}

TEST(TerminalRun, WaitBlocksUntilAKeyIsTyped) {
    temp_folder dir;
    dir.write("data.txt", "data\n1 F\n2.5\n");
    terminal_child child(sumerr_in(dir), true);
    ASSERT_EQ(line_modes(child.master()), ICANON | ECHO);
    type_name(child);
    ASSERT_TRUE(child.wait_for(closing_shown)) << child.seen();
    const double cpu_before_wait = cpu_seconds_so_far(child.pid());

    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(child.running()) << "the wait ended without a key";
    // While it waits, one byte is enough: no line editing, no echo.
    EXPECT_EQ(line_modes(child.master()), 0u);
    child.type("x");
    const terminal_end end = child.finish(10);
    EXPECT_FALSE(end.timed_out) << "the typed key did not end the wait";
    EXPECT_EQ(end.exit_status, 0);
    // A wait that blocks costs next to nothing; a polling loop would use up
    // the whole two seconds.
    EXPECT_LT(end.cpu_seconds - cpu_before_wait, 0.1);
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
    EXPECT_EQ(child.seen().find("kavlib"), std::string::npos) << child.seen();
}

TEST(TerminalRun, ControlCDuringTheWaitKeepsTheResults) {
    temp_folder dir;
    dir.write("data.txt", "arm\n3 F\n");
    terminal_child child(sumerr_in(dir), true);
    type_name(child);
    ASSERT_TRUE(child.wait_for(closing_shown)) << child.seen();
    type_control_c(child);
    EXPECT_EQ(dir.read("data.txt"),
              "arm\n3 F\n" + series_results_head + written_row(harmonic_decade_rows[0]) +
                  written_row(harmonic_decade_rows[1]) + written_row(harmonic_decade_rows[2]));
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
}

// Ctrl-C typed while the wait is still changing the terminal into key mode:
// the exit's restore must wait for the change and undo it, and the change
// must not come after the restore (the shell would be left without echo).
// The preloaded library holds the change up and keeps the process alive
// after the exit handlers, so the meeting happens every time.
TEST(TerminalRun, ControlCAsTheWaitBeginsGivesTheTerminalBack) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    temp_folder dir;
    dir.write("data.txt", "data\n1 F\n2.5\n");
    child_setup setup = sumerr_in(dir);
    // The preloaded library comes before the address sanitizer's runtime,
    // which would otherwise refuse to start.
    setup.env = {sanitizer_env() + ":verify_asan_link_order=0",
                 std::string("LD_PRELOAD=") + SUMERR_SLOW_KEY_MODE_LIBRARY, "SUMERR_SLOW_KEY_MODE_MS=700",
                 "SUMERR_SLOW_END_MS=1500"};
    terminal_child child(setup, true);
    type_name(child);
    ASSERT_TRUE(child.wait_for(closing_shown)) << child.seen();
    type_control_c(child);
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
}

// Ctrl-Z during the wait: while the job is stopped the shell has the
// terminal with its echo and line editing; after `fg` the wait is in key
// mode again and one key ends it. A shell with job control starts the run,
// so the run's process group has a shell to stop to; the shell waits for a
// line from the test before it continues the job.
TEST(TerminalRun, ControlZDuringTheWaitGivesTheTerminalBackUntilFg) {
    temp_folder dir;
    dir.write("data.txt", "data\n1 F\n2.5\n");
    child_setup setup = sumerr_in(dir);
    setup.args = {"/bin/bash", "--norc", "--noprofile", "-c",
                  "set -m; \"$0\"; echo \"stopped $?.\"; read -r line; fg >/dev/null; echo \"ended $?.\"",
                  SUMERR_BINARY};
    terminal_child child(setup, true);
    run_until_the_wait(child);
    child.type("\x1a");
    ASSERT_TRUE(child.wait_for("stopped 148.")) << child.seen();
    // The shell reads a line with the user's settings before its `fg`.
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
    child.type("go on\n");
    ASSERT_TRUE(wait_for_key_mode(child.master())) << "the wait did not take key mode again";
    child.type("k");
    ASSERT_TRUE(child.wait_for("ended 0.")) << child.seen();
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
    EXPECT_EQ(child.finish(10).exit_status, 0);
}

// SIGTERM ends the run without a report, with status 143, and the terminal
// must not be left without line editing and echo.
TEST(TerminalRun, TerminatedDuringTheWaitGivesTheTerminalBack) {
    temp_folder dir;
    dir.write("data.txt", "data\n1 F\n2.5\n");
    terminal_child child(sumerr_in(dir), true);
    run_until_the_wait(child);
    kill(child.pid(), SIGTERM);
    const terminal_end end = child.finish(10);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_status, 143);
    EXPECT_EQ(child.seen().find("kavlib"), std::string::npos) << child.seen();
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
}

// The terminal going away during the wait is the window-close event, every
// time: never a normal end.
TEST(TerminalRun, TerminalClosedDuringTheWaitIsWindowClose) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        temp_folder dir;
        dir.write("data.txt", "data\n1 F\n2.5\n");
        terminal_child child(sumerr_in(dir), true);
        run_until_the_wait(child);
        child.hang_up();
        const terminal_end end = child.finish(10);
        EXPECT_FALSE(end.timed_out);
        EXPECT_EQ(end.exit_status, 2);
        EXPECT_EQ(dir.read("data.txt"), "data\n1 F\n2.5\n" + list_results_head + written_row(single_value_fields));
        if (HasFailure()) break;
    }
}

// What the terminal still holds for the next reader (the shell) once the
// run is over: the test keeps the terminal open and reads it without waiting.
std::string left_for_the_shell(int terminal) {
    termios mode{};
    tcgetattr(terminal, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &mode);
    std::string left;
    char chunk[256];
    for (ssize_t n; (n = read(terminal, chunk, sizeof chunk)) > 0;) left.append(chunk, static_cast<std::size_t>(n));
    return left;
}

// Keys typed during the computation and the key that ends the wait belong to
// the run: none of them reaches the shell, least of all an end-of-file key.
TEST(TerminalRun, KeysOfTheRunDoNotReachTheShell) {
    struct key_case {
        const char* name;
        std::string during_run;  // typed right after the name
        std::string at_the_wait;  // typed once the wait has begun
    };
    const key_case cases[] = {
        {"a key typed during the run", "k", ""},
        {"a word and its line end at the wait", "", "ab\n"},
        {"the end-of-file key at the wait", "", "\x04"},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        dir.write("data.txt", "arm\n4 F\n");
        terminal_child child(sumerr_in(dir), true);
        ASSERT_TRUE(child.started());
        const int terminal = open(ptsname(child.master()), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(terminal, 0);
        type_name(child, c.during_run);
        ASSERT_TRUE(child.wait_for(closing_shown)) << child.seen();
        if (!c.at_the_wait.empty()) {
            ASSERT_TRUE(wait_for_key_mode(child.master())) << "the wait did not begin";
            child.type(c.at_the_wait);
        }
        const terminal_end end = child.finish(10);
        EXPECT_FALSE(end.timed_out);
        EXPECT_EQ(end.exit_status, 0);
        EXPECT_EQ(left_for_the_shell(terminal), "");
        close(terminal);
    }
}

// A name given through a pipe, from a shell on the terminal: nobody is there
// to press a key, so the run ends by itself.
TEST(TerminalRun, NameFromAPipeEndsWithoutAKey) {
    temp_folder dir;
    dir.write("data.txt", "data\n1 F\n2.5\n");
    child_setup setup = sumerr_in(dir);
    setup.args = {"/bin/sh", "-c", "echo data.txt | \"$0\"", SUMERR_BINARY};
    terminal_child child(setup, true);
    ASSERT_TRUE(child.started());
    const terminal_end end = child.finish(10);
    EXPECT_FALSE(end.timed_out) << "the run waited for a key";
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_NE(child.seen().find(closing_shown), std::string::npos) << child.seen();
    EXPECT_NE(dir.read("data.txt").find("2.500000"), std::string::npos);
}

// Under a tight address-space limit the thread that takes Ctrl-C still
// starts: Ctrl-C gives its report, not a silent end by the signal.
TEST(TerminalRun, ControlCUnderATightAddressSpaceLimit) {
    if (address_sanitizer_build || thread_sanitizer_build) {
        GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
    }
    temp_folder dir;
    child_setup setup = sumerr_in(dir);
    setup.limits = {{RLIMIT_AS, 12ull << 20}};
    terminal_child child(setup, true);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for(" Input file name: ")) << child.seen();
    type_control_c(child);
}

}  // namespace
