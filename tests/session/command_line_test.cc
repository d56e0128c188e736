// The command line of the built program: --help and --version, asked alone,
// answer on standard output without touching any file; every other command
// line runs exactly as one without arguments, to the byte.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/results_text.h"
#include "support/temp_folder.h"

namespace {

const std::string data_list = "data\n3 F\n1.0E+30 1.0 -1.0E+30\n";
// The file after a run on `data_list`, and what the console shows.
const std::string data_list_after = data_list + list_results_head + written_row(big_small_big_fields);
const std::string console_shown = " Input file name: \r\nApasa orice tasta\r\n";
// Standard input for --help and --version: empty, since they never read it
// (a name written into a pipe nobody reads could not be written at all). Were
// the answer not given, the run would find no file name: status 24.
const std::string no_input;

// Runs sumerr with `arguments` in `dir`, `typed` on standard input.
child_result run_with(const temp_folder& dir, const std::vector<std::string>& arguments, const std::string& typed,
                      int stdout_fd = -1) {
    child_setup setup = sumerr_setup(dir.path().string(), typed, arguments);
    setup.stdout_fd = stdout_fd;
    setup.timeout_seconds = 20;
    child_result result = run_child(setup);
    EXPECT_FALSE(result.timed_out);
    return result;
}

TEST(CommandLine, AnyOtherCommandLineRunsAsWithoutArguments) {
    const std::vector<std::vector<std::string>> command_lines = {
        {},
        {"--unknown"},
        {"-h"},
        {"--HELP"},
        {"--help=all"},
        {"--version", "--help"},
        {"--help", "extra"},
        {"--version", ""},
        {"data.txt", "other.txt"},
    };
    for (const std::vector<std::string>& arguments : command_lines) {
        std::string shown;
        for (const std::string& a : arguments) shown += "[" + a + "]";
        SCOPED_TRACE("arguments " + shown);
        temp_folder dir;
        dir.write("data.txt", data_list + "earlier results\n");
        const child_result result = run_with(dir, arguments, "data.txt\n");
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.out, console_shown);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(dir.read("data.txt"), data_list_after);
    }
}

TEST(CommandLine, HelpAndVersionAnswerAloneAndTouchNoFile) {
    struct answer_case {
        const char* argument;
        std::string expected_start;
    };
    const answer_case cases[] = {
        {"--help", "Usage: sumerr\n"},
        {"--version", std::string("sumerr ") + SUMERR_PROJECT_VERSION + "\n"},
    };
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.argument);
        temp_folder dir;
        dir.write("data.txt", data_list);
        const child_result result = run_with(dir, {c.argument}, no_input);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.substr(0, c.expected_start.size()), c.expected_start);
        // Lines of a Linux tool: LF alone, the last line ended too.
        EXPECT_EQ(result.out.find('\r'), std::string::npos);
        EXPECT_EQ(result.out.back(), '\n');
        EXPECT_EQ(result.out.find("Input file name"), std::string::npos) << "no prompt";
        EXPECT_EQ(dir.read("data.txt"), data_list);
    }
    // The version is the whole answer: one line.
    temp_folder dir;
    EXPECT_EQ(run_with(dir, {"--version"}, no_input).out, std::string("sumerr ") + SUMERR_PROJECT_VERSION + "\n");
}

TEST(CommandLine, HelpNamesTheOptionsAndTheModes) {
    temp_folder dir;
    const std::string help = run_with(dir, {"--help"}, no_input).out;
    for (const char* needed : {"--help", "--version", "Arm", "Alt", "FILE is always a file", "Exit status", "man sumerr"}) {
        EXPECT_NE(help.find(needed), std::string::npos) << needed;
    }
    // Fits a terminal 80 columns wide.
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
}

// A full device, and a pipe whose reader has gone (`sumerr --help | true`
// once true has ended): status 1 and a line, never the broken pipe's signal.
TEST(CommandLine, AnAnswerThatCannotBeWrittenIsAFailure) {
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[0]);
    const struct {
        int fd;
        const char* text;
    } targets[] = {{full, "No space left on device"}, {pipe_ends[1], "Broken pipe"}};
    for (const auto& target : targets) {
        for (const char* argument : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(argument) + " into " + target.text);
            temp_folder dir;
            const child_result result = run_with(dir, {argument}, no_input, target.fd);
            EXPECT_EQ(result.signal, 0);
            EXPECT_EQ(result.exit_status, 1);
            EXPECT_EQ(result.err, std::string("sumerr: standard output: ") + target.text + "\n");
        }
    }
    close(full);
    close(pipe_ends[1]);
}

}  // namespace
