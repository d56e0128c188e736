// A report that cannot be written (standard error a full pipe nobody reads)
// must not make the process deaf: SIGTERM and Ctrl-C still end it, with their
// own status. The child is signalled only once one of its threads is seen
// blocked in a write to descriptor 2, so the case tested does not depend on
// when the signal lands; the only time involved is the test's own limit.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using std::chrono::steady_clock;

// A pipe whose buffer is full: a write to `write_end` blocks until somebody
// reads `read_end`, which nobody does.
struct full_pipe {
    int read_end = -1;
    int write_end = -1;
    full_pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        read_end = ends[0];
        write_end = ends[1];
        fcntl(write_end, F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (write(write_end, filler.data(), filler.size()) > 0) {
        }
        fcntl(write_end, F_SETFL, 0);
    }
    ~full_pipe() {
        close(read_end);
        close(write_end);
    }
};

// Whether a thread of `pid` is in a write to descriptor 2 (on x86-64 the
// write system call is number 1; /proc shows the number and the arguments).
// nullopt when /proc does not tell.
std::optional<bool> blocked_in_error_write(pid_t pid) {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
    if (error) return std::nullopt;
    bool readable = false;
    for (const auto& task : tasks) {
        std::ifstream in(task.path() / "syscall");
        std::string number, fd;
        // "running" for a thread on a processor, the number and the
        // arguments for one in a system call.
        if (!(in >> number)) continue;
        readable = true;
        if (number == "1" && in >> fd && fd == "0x2") return true;
    }
    if (!readable) return std::nullopt;
    return false;
}

TEST(BlockedReport, TerminatingSignalEndsTheProcessOverAReportThatCannotBeWritten) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "reads x86-64 system call numbers from /proc";
#endif
    struct signal_case {
        int signal;
        int status;
    };
    for (const signal_case c : {signal_case{SIGTERM, 143}, signal_case{SIGINT, 130}}) {
        SCOPED_TRACE("signal " + std::to_string(c.signal));
        temp_folder dir;
        full_pipe err;
        ASSERT_GE(err.write_end, 0);
        // A missing data file: report 29, which standard error does not take.
        const child_setup setup = sumerr_setup(dir.path().string(), "", {"missing.dat"});
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setsid();
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(err.write_end, 2);
            exec_child(setup);
        }
        // Until the report stands in its write: the case under test.
        const auto limit = steady_clock::now() + std::chrono::seconds(20);
        std::optional<bool> blocked = false;
        while (steady_clock::now() < limit && (blocked = blocked_in_error_write(pid)) == false) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!blocked.has_value()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            GTEST_SKIP() << "/proc does not show the child's system calls";
        }
        EXPECT_TRUE(*blocked) << "the report never blocked";
        kill(pid, c.signal);
        int status = 0;
        pid_t ended = 0;
        while (steady_clock::now() < limit && (ended = waitpid(pid, &status, WNOHANG)) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the signal did not end the process";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
}

}  // namespace
