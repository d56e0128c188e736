// The whole program started with a standard stream closed, or under a file
// size limit: the data file must keep to itself, and a refused write must be
// reported, not end the process silently.
#include <string>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/results_text.h"
#include "support/temp_folder.h"

namespace {

// Runs sumerr in `dir` through the shell with `redirections`, the name typed
// on a pipe, in a session of its own (no terminal: no key wait).
child_result run_sumerr(const temp_folder& dir, const std::string& name, const std::string& shell_prefix,
                        const std::string& redirections) {
    child_setup setup;
    setup.directory = dir.path().string();
    setup.args = {"/bin/sh", "-c", shell_prefix + " exec setsid -w \"$0\" " + redirections, SUMERR_BINARY};
    setup.stdin_text = name + "\n";
    setup.env.push_back(sanitizer_env());
    return run_child(setup);
}

const std::string& header = list_results_head;

TEST(ClosedStandardStreams, ClosedOutputLeavesTheDataFileToItself) {
    temp_folder dir;
    dir.write("d.dat", "data\n3 F\n1 2 3\n");
    const child_result r = run_sumerr(dir, "d.dat", "", ">&-");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(dir.read("d.dat"),
              "data\n3 F\n1 2 3\n" + header + "\r\n   6.000000       0.000000         6.000000        6.0000000    \r\n");
}

TEST(ClosedStandardStreams, ClosedErrorStreamLosesTheReportNotTheFile) {
    temp_folder dir;
    dir.write("d.dat", "data\n3 F\n1 x 3\n");
    const child_result r = run_sumerr(dir, "d.dat", "", "2>&-");
    EXPECT_EQ(r.exit_status, 59);
    EXPECT_EQ(dir.read("d.dat"), "data\n3 F\n1 x 3\n");
}

// A data file already over the size limit: the first result record is
// refused (EFBIG), which is failure 38 with the system's text, not a signal.
TEST(FileSizeLimit, RefusedWriteIsFailure38) {
    temp_folder dir;
    std::string values;
    for (int i = 1; i <= 400; ++i) values += std::to_string(i) + " ";
    const std::string contents = "data\n3 F\n" + values + "\n";
    const std::string path = dir.write("big.dat", contents);
    const child_result r = run_sumerr(dir, "big.dat", "ulimit -f 1;", "");
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_EQ(r.err.substr(0, r.err.find("Image")),
              "kavlib: File too large\r\r\nkavlib: severe (38): error during write, unit 1, file " + path + "\r\r\n");
    EXPECT_EQ(dir.read("big.dat"), contents);
}

}  // namespace
