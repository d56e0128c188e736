// How a run ends when a console event or SIGTERM comes at any moment: many
// short runs, each signalled at a different moment, and in every one of them
// a report comes with its own exit status and the data file ends in a whole
// record. The rounds are bounded in number and in time; what is required of
// each round does not depend on when the signal landed.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/results_text.h"
#include "support/temp_folder.h"
#include "support/terminal_child.h"
#include "tests/recio/failure/report_shape.h"

namespace {

using std::chrono::steady_clock;

struct event_case {
    int signal;
    int status;
    const char* name;  // in report 200; nullptr: no report
};

const event_case events[] = {
    {SIGINT, 130, "control-C"},
    {SIGQUIT, 1, "control-BREAK"},
    {SIGHUP, 2, "window-CLOSE"},
    {SIGTERM, 143, nullptr},
};

// A program run on a data file: how it is started, what the file holds
// before, and what it holds after a run that nothing interrupts.
struct writer {
    const char* what;
    child_setup setup;
    std::string before;
    std::size_t inputs = 0;  // the bytes of `before` the run reads
    std::string full;
    steady_clock::duration length{};  // of an uninterrupted run
};

const std::string old_results = "results of an earlier run\r\nand more of them\r\n";

writer sumerr_writer(const temp_folder& dir, const char* what, const std::string& inputs) {
    writer w{what, sumerr_setup(dir.path().string(), "data.txt\n"), inputs + old_results, inputs.size(), {}, {}};
    w.setup.timeout_seconds = 30;
    return w;
}

// Records of `length` bytes, each written in several transfers, by the
// record layer itself (the test program behind the failure tests).
writer long_record_writer(const temp_folder& dir, std::size_t length, int count) {
    writer w{"long records", {}, "control\n" + old_results, 8, {}, {}};
    w.setup.args = {test_program("failure_probe"), "init", "open", dir.file("data.txt"), "read", "1", "fixed"};
    for (int i = 0; i < count; ++i) {
        w.setup.args.insert(w.setup.args.end(), {"long", "1", std::to_string(length)});
    }
    w.setup.env = {sanitizer_env()};
    w.setup.new_session = true;
    w.setup.timeout_seconds = 30;
    return w;
}

// Runs `w` once without interruption: its full result and its length (the
// longest of three runs, used only to spread the signals over the run).
void run_whole(const temp_folder& dir, writer& w) {
    for (int i = 0; i < 3; ++i) {
        dir.write("data.txt", w.before);
        const auto start = steady_clock::now();
        const child_result r = run_child(w.setup);
        w.length = std::max(w.length, steady_clock::now() - start);
        ASSERT_EQ(r.exit_status, 0) << w.what << ": " << r.err;
        w.full = dir.read("data.txt");
    }
    ASSERT_TRUE(w.full.starts_with(w.before.substr(0, w.inputs)));
}

// The data file after an interrupted run: unchanged, or its inputs followed
// by whole records of the full run.
void expect_whole_records(const std::string& file, const writer& w) {
    if (file == w.before) return;
    const bool prefix = file.size() >= w.inputs && w.full.compare(0, file.size(), file) == 0;
    const bool whole = file.size() == w.inputs || file.ends_with("\r\n");
    EXPECT_TRUE(prefix && whole) << w.what << ": " << file.size() << " bytes, ending ["
                                 << file.substr(file.size() - std::min<std::size_t>(file.size(), 40)) << "]";
}

// What one round ended with, for the summary.
enum class outcome { before_handlers, event, normal_end };

// One signalled run: the report and the status go together, or neither is
// there because the run ended first, or the signal came before the program
// took over its handling (the signal's default action then ended it).
outcome check_round(const child_result& r, const event_case& e) {
    EXPECT_FALSE(r.timed_out);
    if (r.signal == e.signal) {
        // Under an emulator the emulator itself may say so, in one line.
        if (emulated_build && r.err.starts_with("qemu: uncaught target signal ") && r.err.ends_with("\n") &&
            r.err.find('\n') == r.err.size() - 1) {
            return outcome::before_handlers;
        }
        EXPECT_EQ(r.err, "");
        return outcome::before_handlers;
    }
    if (r.exit_status == 0) {
        EXPECT_EQ(r.err, "") << "a report, then the status of a normal end";
        return outcome::normal_end;
    }
    EXPECT_EQ(r.exit_status, e.status) << r.err;
    if (e.name == nullptr) {
        EXPECT_EQ(r.err, "");
    } else {
        expect_report(r.err, {std::string("kavlib: error (200): program aborting due to ") + e.name + " event\r\r\n"});
    }
    return outcome::event;
}

// How the moment of the signal is chosen: spread over the whole run, or
// kept near the moment at which the run ends by itself (it moves earlier
// after a round that ended normally and later after one the event ended, so
// it settles where the two meet).
enum class moments { whole_run, end_of_run };

// Rounds until `max_rounds` or `budget` is used up, taking the writers and
// the events in turn: each round starts a writer afresh and sends its event
// after a delay chosen as `how` says.
void signal_at_random_moments(const temp_folder& dir, std::vector<writer>& writers, moments how, int max_rounds,
                              std::chrono::seconds budget) {
    for (writer& w : writers) {
        run_whole(dir, w);
        if (::testing::Test::HasFatalFailure()) return;
    }
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> whole_run(0.0, 1.1);
    std::uniform_real_distribution<double> near(0.9, 1.1);
    // In lengths of an uninterrupted run; the step shrinks as the estimate settles.
    std::vector<double> end_estimate(writers.size(), 0.8);
    double step = 1.25;
    std::map<outcome, int> seen;
    const auto stop = steady_clock::now() + budget;
    int round = 0;
    for (; round < max_rounds && steady_clock::now() < stop; ++round) {
        const std::size_t which = static_cast<std::size_t>(round) % writers.size();
        const writer& w = writers[which];
        const event_case& e = events[static_cast<std::size_t>(round / writers.size()) % std::size(events)];
        SCOPED_TRACE(std::string(w.what) + ", round " + std::to_string(round) + ", signal " + std::to_string(e.signal));
        dir.write("data.txt", w.before);
        const double at = how == moments::whole_run ? whole_run(random) : end_estimate[which] * near(random);
        child_result r;
        {
            started_child child(w.setup);
            std::this_thread::sleep_for(std::chrono::duration_cast<steady_clock::duration>(w.length * at));
            kill(child.pid(), e.signal);
            r = child.finish();
        }
        const outcome o = check_round(r, e);
        ++seen[o];
        end_estimate[which] *= o == outcome::normal_end ? 1 / step : step;
        step = std::max(1.03, 1 + (step - 1) * 0.9);
        expect_whole_records(dir.read("data.txt"), w);
        if (::testing::Test::HasFailure()) break;
    }
    std::printf("%d rounds: %d ended before the handlers, %d by the event, %d normally\n", round,
                seen[outcome::before_handlers], seen[outcome::event], seen[outcome::normal_end]);
}

// A signal near the end of a run: the event's report and status, or the
// normal end's silence and 0, never a mixture.
TEST(ProcessEnd, EventAroundTheEndOfARunComesWithItsOwnStatus) {
    temp_folder dir;
    std::vector<writer> writers = {sumerr_writer(dir, "short run", "data\n3 F\n1.0E+30 1.0 -1.0E+30\n")};
    signal_at_random_moments(dir, writers, moments::end_of_run, 300, std::chrono::seconds(8));
}

// Events while records are being written: a record in progress is finished
// first, so the data file never ends in part of one, nor with the inputs
// followed by the results of an earlier run.
TEST(ProcessEnd, EventNeverTearsARecord) {
    temp_folder dir;
    std::string values;
    for (int i = 1; i <= 3000; ++i) values += std::to_string(i % 97) + ".25 ";
    std::vector<writer> writers = {sumerr_writer(dir, "long trace", "data\n3000 T\n" + values + "\n"),
                                   long_record_writer(dir, 300000, 12)};
    signal_at_random_moments(dir, writers, moments::whole_run, 200, std::chrono::seconds(10));
}

// Reads `from` until `marker` has come (true) or 20 s have passed.
bool read_until(int from, const std::string& marker, std::string& seen) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while (seen.find(marker) == std::string::npos) {
        if (steady_clock::now() > deadline) return false;
        pollfd p{from, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char chunk[256];
        const ssize_t n = read(from, chunk, sizeof chunk);
        if (n <= 0) return false;
        seen.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// A signal ignored when the run starts (nohup's SIGHUP; SIGINT and SIGQUIT
// of a background job started by a script) stays ignored: sent while the
// program waits for the name, it changes nothing.
TEST(ProcessEnd, SignalsIgnoredAtStartStayIgnored) {
    for (const event_case& e : events) {
        SCOPED_TRACE(e.signal);
        temp_folder dir;
        writer w = sumerr_writer(dir, "ignored", "data\n1 F\n2.5\n");
        dir.write("data.txt", w.before);
        int name[2], shown[2];
        ASSERT_EQ(pipe(name), 0);
        ASSERT_EQ(pipe(shown), 0);
        w.setup.stdin_fd = name[0];
        w.setup.stdout_fd = shown[1];
        w.setup.ignored_signals = {e.signal};
        started_child child(w.setup);
        close(name[0]);
        close(shown[1]);
        std::string out;
        const bool prompted = read_until(shown[0], " Input file name: ", out);
        kill(child.pid(), e.signal);
        ASSERT_EQ(write(name[1], "data.txt\n", 9), 9);
        close(name[1]);
        read_until(shown[0], "Apasa orice tasta\r\n", out);
        const child_result r = child.finish();
        close(shown[0]);
        EXPECT_TRUE(prompted);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(out, " Input file name: \r\nApasa orice tasta\r\n");
        EXPECT_EQ(dir.read("data.txt"), "data\n1 F\n2.5\n" + list_results_head + written_row(single_value_fields));
    }
}

}  // namespace
