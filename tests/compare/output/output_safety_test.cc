// The companion's outputs against what can happen to their names and to the
// process while it runs: a link made to an input in the middle of the run,
// a link to nothing, targets that cannot be read back (a pipe, /dev/null),
// a FIFO nobody reads, a gnuplot that never ends, a missing $TMPDIR, and a
// terminating signal the moment each temporary file exists or gnuplot runs.
// The moments are made exact by the preloaded fault-injection library,
// which stops the program itself at a chosen call (the test acts, then
// continues it), and by a fake gnuplot first on PATH.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/terminal_child.h"
#include "tests/compare/compare_child.h"

namespace {

const std::string data_text = "Armonic\n3 F\n";
const std::string old_output = "an earlier output\n";

// gnuplot stand-ins, installed as bin/gnuplot in the test's folder. The
// drawing one keeps the data file its script reads (data-seen.csv), when it
// is a regular file, and answers with a picture; the endless one leaves its
// process id in gnuplot.pid and sleeps for good, its standard error away
// from the test's pipe (a program that leaves it running must not hold the
// test up).
const char* const drawing_gnuplot =
    "#!/bin/sh\n"
    "cat > script.gp\n"
    "data=$(sed -n \"s/^plot '\\([^']*\\)'.*/\\1/p\" script.gp | head -n 1)\n"
    "if [ -f \"$data\" ]; then cp \"$data\" data-seen.csv; fi\n"
    "printf picture\n";
const char* const endless_gnuplot =
    "#!/bin/sh\n"
    "echo $$ > gnuplot.pid.new && mv gnuplot.pid.new gnuplot.pid\n"
    "exec sleep 1000 2>/dev/null\n";

std::string with_gnuplot(const temp_folder& dir, const char* script) {
    std::filesystem::create_directories(dir.path() / "bin");
    dir.write("bin/gnuplot", script);
    std::filesystem::permissions(dir.path() / "bin/gnuplot", std::filesystem::perms::owner_all);
    return "PATH=" + dir.file("bin") + ":/usr/bin:/bin";
}

// sumerr-compare in `dir` as run_compare starts it, with the fault-injection
// library preloaded when `faults` are given (watching `output` and `data`).
child_setup compare_setup(const temp_folder& dir, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, const std::string& faults = "",
                          const std::string& output = "", const std::string& data = "") {
    child_setup setup;
    setup.args = {SUMERR_COMPARE_BINARY};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env() + ":verify_asan_link_order=0"};
    if (!faults.empty()) {
        setup.env.push_back(std::string("LD_PRELOAD=") + SUMERR_FAULT_INJECTION_LIBRARY);
        setup.env.push_back("SUMERR_FAULTS=" + faults);
        setup.env.push_back("SUMERR_FAULT_OUTPUT=" + output);
        setup.env.push_back("SUMERR_FAULT_FILE=" + data);
    }
    setup.env.insert(setup.env.end(), env.begin(), env.end());
    setup.new_session = true;
    setup.timeout_seconds = 60;
    return setup;
}

// Waits until the child has stopped itself (the library's "stop" and "hang").
bool wait_until_stopped(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, WUNTRACED) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFSTOPPED(status);
}

// The endless gnuplot's process id, once it has written it.
pid_t endless_gnuplot_pid(const temp_folder& dir) {
    for (int look = 0; look < 6000 && !std::filesystem::exists(dir.path() / "gnuplot.pid"); ++look) usleep(10000);
    return static_cast<pid_t>(std::atoi(dir.read("gnuplot.pid").c_str()));
}

// True when the process has ended; one still running is killed, so that
// the test leaves nothing behind either.
bool process_gone(pid_t pid) {
    if (pid <= 0) return false;
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    kill(pid, SIGKILL);
    return false;
}

bool is_link(const temp_folder& dir, const std::string& name) {
    return std::filesystem::is_symlink(std::filesystem::symlink_status(dir.path() / name));
}

// While the run goes on, another process makes the output's name a link to
// an input: at the first read of the input (after the check before the
// work) or while the output's temporary file is written. The output is
// refused with status 38, the input keeps its bytes, the link stays, and
// nothing is left behind. A link made to a file that is then removed is a
// link to nothing at the rename: refused too, and nothing is created
// where it points.
TEST(OutputTarget, LinkMadeDuringTheRunNeverReplacesAnInput) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    struct link_case {
        const char* name;
        std::vector<std::string> args;
        const char* output;  // the name made a link
        const char* input;   // what it is made a link to
        const char* moment;  // the library's stop
        std::string err;
    };
    const std::string to_data = "it now leads to the data file, which is never written\n";
    const link_case cases[] = {
        {"CSV, before it is written", {"d.dat", "--csv", "out.csv"}, "out.csv", "d.dat", "data.read@1=stop",
         "sumerr-compare: cannot write 'out.csv': " + to_data},
        {"CSV, while it is written", {"d.dat", "--csv", "out.csv"}, "out.csv", "d.dat", "output.write@1=stop",
         "sumerr-compare: cannot write 'out.csv': " + to_data},
        {"plot, before it is drawn", {"d.dat", "--plot", "out.png"}, "out.png", "d.dat", "data.read@1=stop",
         "sumerr-compare: cannot write 'out.png': " + to_data},
        {"plot, while it is written", {"d.dat", "--plot", "out.png"}, "out.png", "d.dat", "output.write@1=stop",
         "sumerr-compare: cannot write 'out.png': " + to_data},
        // A regular --values file is mapped, not read: its close is the
        // first call after the check.
        {"values file", {"--values", "v.txt", "--csv", "out.csv"}, "out.csv", "v.txt", "data.close@1=stop",
         "sumerr-compare: cannot write 'out.csv': it now leads to the file of --values, which is never written\n"},
        {"link to a file removed meanwhile", {"d.dat", "--csv", "out.csv"}, "out.csv", "gone.csv",
         "output.write@1=stop",
         "sumerr-compare: cannot write 'out.csv': it is a symbolic link to a file that does not exist\n"},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        dir.write("d.dat", data_text);
        dir.write("v.txt", "1 2 3\n");
        const bool removed = std::string(c.input) == "gone.csv";
        if (removed) dir.write("gone.csv", old_output);
        dir.write(c.output, old_output);
        const std::string data = std::string(c.args[0]) == "--values" ? "v.txt" : "d.dat";
        started_child child(compare_setup(dir, c.args, {with_gnuplot(dir, drawing_gnuplot)}, c.moment, c.output, data));
        ASSERT_TRUE(wait_until_stopped(child.pid()));
        std::filesystem::remove(dir.path() / c.output);
        std::filesystem::create_symlink(c.input, dir.path() / c.output);
        if (removed) std::filesystem::remove(dir.path() / "gone.csv");
        kill(child.pid(), SIGCONT);
        const child_result r = child.finish();
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 38);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(dir.read("d.dat"), data_text);
        EXPECT_EQ(dir.read("v.txt"), "1 2 3\n");
        EXPECT_TRUE(is_link(dir, c.output));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone.csv"));
        EXPECT_EQ(companion_temporaries(dir.path()), std::vector<std::string>{});
    }
}

// A link made before the run to an ordinary file is followed: that file is
// replaced, the link stays.
TEST(OutputTarget, LinkToAFileIsFollowed) {
    temp_folder dir;
    dir.write("d.dat", data_text);
    dir.write("real.csv", old_output);
    std::filesystem::create_symlink("real.csv", dir.path() / "out.csv");
    const child_result r = run_compare(dir, {"d.dat", "--csv", "out.csv"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(is_link(dir, "out.csv"));
    EXPECT_TRUE(dir.read("real.csv").starts_with("series,decade,"));
}

// gnuplot reads the program's own copy of the CSV, whatever --csv names:
// /dev/null, standard output, a FIFO (with a reader) cannot be read back.
TEST(Plot, ReadsItsOwnDataWhateverTheCsvIs) {
    temp_folder dir;
    dir.write("d.dat", data_text);
    const child_result plain = run_compare(dir, {"d.dat", "--csv", "-"});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    ASSERT_EQ(mkfifo(dir.file("pipe.csv").c_str(), 0600), 0);
    compare_child fake;
    fake.env = {with_gnuplot(dir, drawing_gnuplot)};
    for (const char* csv : {"/dev/null", "/dev/stdout", "pipe.csv", "-", "out.csv"}) {
        SCOPED_TRACE(csv);
        std::filesystem::remove(dir.path() / "data-seen.csv");
        std::filesystem::remove(dir.path() / "x.png");
        const int reader = open(dir.file("pipe.csv").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const child_result r = run_compare(dir, {"d.dat", "--csv", csv, "--plot", "x.png"}, fake);
        close(reader);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(dir.read("data-seen.csv"), plain.out);
        EXPECT_EQ(dir.read("x.png"), "picture");
    }
}

// A FIFO nobody reads is refused at once instead of holding the run for good.
TEST(OutputTarget, FifoWithoutReaderIsRefused) {
    temp_folder dir;
    dir.write("d.dat", data_text);
    ASSERT_EQ(mkfifo(dir.file("pipe.csv").c_str(), 0600), 0);
    const child_result r = run_compare(dir, {"d.dat", "--csv", "pipe.csv"});
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_EQ(r.err, "sumerr-compare: cannot write 'pipe.csv': no process reads this FIFO\n");
}

// A gnuplot that never ends is ended at the time limit: status 38 with its
// line, the plot not written, gnuplot gone and its data file removed.
TEST(Plot, TimeLimitEndsGnuplot) {
    temp_folder dir;
    dir.write("d.dat", data_text);
    std::filesystem::create_directories(dir.path() / "tmp");
    compare_child endless;
    endless.env = {with_gnuplot(dir, endless_gnuplot), "TMPDIR=" + dir.file("tmp")};
    const child_result r = run_compare(dir, {"d.dat", "--plot", "x.png", "--plot-time-limit", "0.2"}, endless);
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_EQ(r.err,
              "sumerr-compare: gnuplot did not finish within 0.2 seconds (--plot-time-limit) and was ended; the plot "
              "'x.png' is not drawn\n");
    EXPECT_TRUE(process_gone(endless_gnuplot_pid(dir)));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
    EXPECT_EQ(companion_temporaries(dir.path() / "tmp"), std::vector<std::string>{});
}

// A $TMPDIR that does not exist: the plot's data goes to /tmp instead.
TEST(Plot, MissingTmpdirFallsBackToTmp) {
    temp_folder dir;
    dir.write("d.dat", data_text);
    compare_child fake;
    fake.env = {with_gnuplot(dir, drawing_gnuplot), "TMPDIR=" + dir.file("no-such-folder")};
    const child_result r = run_compare(dir, {"d.dat", "--plot", "x.png"}, fake);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("x.png"), "picture");
}

// INT, QUIT, HUP and TERM the moment each temporary file exists (the
// program stands still in its first write there) or while gnuplot runs:
// every temporary is removed, gnuplot is ended, the earlier output is left
// as it was, and the status is the signal's.
TEST(Leftovers, EverySignalAtEveryTemporary) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    struct moment {
        const char* name;
        std::vector<std::string> args;
        const char* watched;  // the library's output name; nullptr: the endless gnuplot
    };
    const moment moments[] = {
        {"the CSV's temporary", {"d.dat", "--csv", "out.csv"}, "out.csv"},
        {"the plot's temporary", {"d.dat", "--plot", "x.png"}, "x.png"},
        {"the plot's data in $TMPDIR", {"d.dat", "--plot", "x.png"}, "sumerr-compare-"},
        {"the generated list's temporary", {"--generate", "10", "--condition", "1e5", "new.dat"}, ".sumerr-compare-"},
        {"gnuplot running", {"d.dat", "--plot", "x.png"}, nullptr},
    };
    struct ending {
        int signal;
        int status;
        const char* report;  // the event named in report 200, or nullptr
    };
    const ending endings[] = {
        {SIGINT, 130, "control-C"},
        {SIGQUIT, 1, "control-BREAK"},
        {SIGHUP, 2, "window-CLOSE"},
        {SIGTERM, 143, nullptr},
    };
    for (const moment& m : moments) {
        for (const ending& e : endings) {
            SCOPED_TRACE(std::string(m.name) + ", signal " + std::to_string(e.signal));
            temp_folder dir;
            dir.write("d.dat", data_text);
            dir.write("out.csv", old_output);
            std::filesystem::create_directories(dir.path() / "tmp");
            const std::vector<std::string> env = {
                with_gnuplot(dir, m.watched != nullptr ? drawing_gnuplot : endless_gnuplot),
                "TMPDIR=" + dir.file("tmp")};
            started_child child(compare_setup(dir, m.args, env, m.watched != nullptr ? "output.write@1=hang" : "",
                                              m.watched != nullptr ? m.watched : ""));
            pid_t gnuplot = -1;
            if (m.watched != nullptr) {
                ASSERT_TRUE(wait_until_stopped(child.pid()));
                kill(child.pid(), e.signal);
                kill(child.pid(), SIGCONT);
            } else {
                gnuplot = endless_gnuplot_pid(dir);
                kill(child.pid(), e.signal);
            }
            const child_result r = child.finish();
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.exit_status, e.status);
            if (e.report != nullptr) {
                EXPECT_TRUE(r.err.starts_with(std::string("kavlib: error (200): program aborting due to ") + e.report))
                    << r.err;
            }
            EXPECT_EQ(companion_temporaries(dir.path()), std::vector<std::string>{});
            EXPECT_EQ(companion_temporaries(dir.path() / "tmp"), std::vector<std::string>{});
            EXPECT_EQ(dir.read("out.csv"), old_output);
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.dat"));
            if (gnuplot != -1) {
                EXPECT_TRUE(process_gone(gnuplot)) << gnuplot;
            }
        }
    }
}

// Ctrl-C while the progress line stands on the terminal: the report begins
// a line of its own. (A run long enough to show the line: binary16's plain
// term loop over 10^9 terms; its shortcuts end in a moment.)
TEST(Leftovers, ControlCReportAfterTheProgressLine) {
    temp_folder dir;
    dir.write("d.dat", "Armonic\n9 F\n");
    child_setup setup;
    setup.args = {SUMERR_COMPARE_BINARY, "--format", "binary16", "--term-by-term", "d.dat"};
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    terminal_child child(setup, false);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for("terms per second ")) << child.seen();
    child.type("\x03");
    const terminal_end end = child.finish();
    EXPECT_EQ(end.exit_status, 130);
    const std::string& seen = child.seen();
    const std::size_t report = seen.find("kavlib: error (200): program aborting due to control-C event");
    ASSERT_NE(report, std::string::npos) << seen;
    const std::size_t progress = seen.rfind("terms per second ", report);
    ASSERT_NE(progress, std::string::npos) << seen;
    EXPECT_EQ(seen.substr(progress, report - progress), "terms per second \r\n") << seen;
}

}  // namespace
