// The whole program on a pseudo-terminal that is its controlling terminal:
// the name typed at the prompt, the final wait for a key, Ctrl-C during that
// wait, and the terminal's settings afterwards.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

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
    child.type("\x03");
    const terminal_end end = child.finish(10);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_status, 130);
    const std::size_t report = child.seen().find("kavlib");
    ASSERT_NE(report, std::string::npos) << child.seen();
    expect_report(child.seen().substr(report), {"kavlib: error (200): program aborting due to control-C event\r\r\n"});
    EXPECT_EQ(dir.read("data.txt"),
              "arm\n3 F\n"
              "\r\n Numar de termeni = 10^N\r\n\r\n\r\n"
              "   N   SUMA_EF       Corectie          SUMA_obisnuita  SUMA_exacta\r\n"
              "\r\n   1   2.928968     -1.4901161E-07     2.928968        2.9289683    \r\n"
              "\r\n   2   5.187377     -3.5390258E-07     5.187378        5.1873776    \r\n"
              "\r\n   3   7.485471     -7.4773561E-06     7.485478        7.4854709    \r\n");
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
}

// SIGTERM keeps its usual meaning (the process ends by the signal), but the
// terminal must not be left without line editing and echo.
TEST(TerminalRun, TerminatedDuringTheWaitGivesTheTerminalBack) {
    temp_folder dir;
    dir.write("data.txt", "data\n1 F\n2.5\n");
    terminal_child child(sumerr_in(dir), true);
    type_name(child);
    ASSERT_TRUE(child.wait_for(closing_shown)) << child.seen();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line_modes(child.master()) != 0u && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(line_modes(child.master()), 0u) << "the wait did not begin";
    kill(child.pid(), SIGTERM);
    const terminal_end end = child.finish(10);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(line_modes(child.master()), ICANON | ECHO);
}

}  // namespace
