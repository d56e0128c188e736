// Failure reports as a user sees them: a child process, its error stream
// redirected, its exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "recio/failure/report_text.h"
#include "recio/failure/traceback.h"
#include "support/build_kind.h"
#include "support/temp_folder.h"
#include "tests/recio/failure/report_shape.h"

namespace {

// The line that precedes the numbered one when a system call failed. Its wording comes from this
// process's own strerror, so the cases depend on the error number and not on a fixed text.
std::string system_line(int error) { return std::string("kavlib: ") + std::strerror(error) + "\r\r\n"; }

TEST(FailureReport, MissingDataFileNamesItsFullPathAndCreatesNothing) {
    temp_folder dir;
    child_setup setup;
    setup.directory = dir.path().string();
    // The name is typed with blanks around it and a "sub/.." in it. No "sub" exists in the folder,
    // so the expected path needs the blanks trimmed, the ".." folded as text and the child's
    // directory put in front.
    const child_result r = run_probe({"init", "open", "  sub/../values.txt  "}, setup);
    EXPECT_EQ(r.exit_status, 29);
    expect_report(r.err, {"kavlib: severe (29): file not found, unit 1, file " + dir.file("values.txt") + "\r\r\n"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("values.txt")));
    // Wider than the check before it: this also catches a file left under the untrimmed name, or a
    // created "sub".
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The failures of one shape: a child that runs the probe's commands, ends
// with the failure number as its exit status, and leaves on the error stream
// exactly the message lines, then a traceback, and nothing on the output.
TEST(FailureReport, EachFailureEndsWithItsNumberedReport) {
    temp_folder dir;
    std::filesystem::create_directory(dir.file("folder"));
    const std::string empty = dir.write("empty.txt", "");
    struct report_case {
        const char* what;
        std::vector<std::string> commands;
        int status;
        std::vector<std::string> lines;
        const char* output_file = nullptr;  // standard output goes there instead of a pipe
    };
    // Under a small address-space cap a request for a large array's memory
    // is refused; the sanitizer needs more address space than the cap leaves.
    std::vector<std::string> capped = {"limit-memory", "256", "init", "allocate"};
    // Drops the first two words, "limit-memory" and "256", so that the commands become "init
    // allocate".
    if (address_sanitizer_build) capped.erase(capped.begin(), capped.begin() + 2);
    // Works on a copy of `capped`, so each case adds its own count to the same start:
    // "limit-memory 256 init allocate 1073741824", for example.
    const auto allocate = [&](const char* count) {
        std::vector<std::string> commands = capped;
        commands.push_back(count);
        return commands;
    };
    // Each status is also the number in the last message line. Where the system itself gave the
    // reason (EISDIR, ENOSPC, EIO), its text line comes first; the failures found by the library
    // have the numbered line alone.
    std::vector<report_case> cases = {
        {"a directory for the data file", {"init", "open", dir.file("folder")}, 30,
         {system_line(EISDIR), "kavlib: severe (30): open failure, unit 1, file " + dir.file("folder") + "\r\r\n"}},
        {"empty standard input", {"init", "read", "-4", "free"}, 24,
         {"kavlib: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n"}},
        {"empty data file", {"init", "open", empty, "read", "1", "fixed"}, 24,
         {"kavlib: severe (24): end-of-file during read, unit 1, file " + empty + "\r\r\n"}},
        {"console output on a full device", {"init", "write", "-1", "closing"}, 38,
         {system_line(ENOSPC), "kavlib: severe (38): error during write, unit -1, file CONOUT$\r\r\n"}, "/dev/full"},
        {"computed width -1", {"init", "width", "-1", "-1"}, 68,
         {"kavlib: severe (68): variable format expression value error, unit -1, file CONOUT$\r\r\n"}},
        {"computed width 32768", {"init", "width", "-1", "32768"}, 68,
         {"kavlib: severe (68): variable format expression value error, unit -1, file CONOUT$\r\r\n"}},
        // refused before any memory is asked for: under the cap a request would be 41
        {"array of 2^30 elements", allocate("1073741824"), 179,
         {"kavlib: severe (179): Cannot allocate array - overflow on array size calculation.\r\r\n"}},
        {"system error on a named unit", {"init", "io-failure", "39", "-4", std::to_string(EIO)}, 39,
         {system_line(EIO), "kavlib: severe (39): error during read, unit -4, file CONIN$\r\r\n"}},
    };
#if defined(__x86_64__)  // an aarch64 division by zero gives 0 and traps nowhere
    // The exception is found by the processor and not by a system call, so no system-text line is
    // expected before the numbered one.
    cases.push_back({"integer divide by zero", {"init", "divide"}, 164,
                     {"kavlib: severe (164): Program Exception - integer divide by zero\r\r\n"}});
#endif
    // (An emulator keeps the cap to itself: the request is not refused there.)
    if (!address_sanitizer_build && !emulated_build) {
        // One element fewer than the 2^30 that gives 179. The size calculation now passes, the
        // request reaches the system, and the cap makes it fail there as 41.
        cases.push_back({"array the system refuses", allocate("1073741823"), 41,
                         {"kavlib: severe (41): insufficient virtual memory\r\r\n"}});
    }
    for (const report_case& c : cases) {
        SCOPED_TRACE(c.what);
        child_setup setup;
        // Only the /dev/full case has an output file. That device can be opened for writing, but
        // every write to it fails with ENOSPC, which is the failure the case needs.
        const int output = c.output_file != nullptr ? open(c.output_file, O_WRONLY) : -1;
        if (c.output_file != nullptr) {
            // Without the descriptor the case would not meet the failing device at all, so the
            // test stops here.
            ASSERT_GE(output, 0);
            setup.stdout_fd = output;
        }
        const child_result r = run_probe(c.commands, setup);
        // This is the parent's own copy. It must stay open until run_probe has started the child
        // with it, and closing it in each round keeps descriptors from piling up.
        if (output >= 0) close(output);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, "");
        expect_report(r.err, c.lines);
    }
    EXPECT_EQ(dir.read("empty.txt"), "") << "the empty data file stays empty";
}

// The program's preface comes before the whole report of a failed statement
// (its system-text line too), once, and never before other reports.
TEST(FailureReport, PrefaceComesFirstOnlyForFailedStatements) {
    temp_folder dir;
    const std::string empty = dir.write("empty.txt", "");
    // Only the start of the report is compared here, up to `first_report_line`; the traceback
    // after it is left to the other tests.
    struct preface_case {
        const char* what;
        std::vector<std::string> commands;
        int status;
        std::string preface;  // "" for none
        std::string first_report_line;
    };
    // In "a failing preface" the read fails with 24 and the preface is written for 24, then fails
    // itself with 179. The report and the exit status carry 179, and that second failure gets no
    // preface of its own. The last two cases set a preface and still expect none, since neither an
    // exception nor a direct report is a failed statement.
    const preface_case cases[] = {
        {"end of file", {"init", "preface", "open", empty, "read", "1", "fixed"}, 24, "preface 24\n",
         "kavlib: severe (24): end-of-file during read, unit 1, file " + empty + "\r\r\n"},
        {"array too large", {"init", "preface", "allocate", "1073741824"}, 179, "preface 179\n",
         "kavlib: severe (179): Cannot allocate array - overflow on array size calculation.\r\r\n"},
        {"system error", {"init", "preface", "io-failure", "39", "-4", std::to_string(EIO)}, 39, "preface 39\n",
         system_line(EIO)},
        {"a failing preface", {"init", "preface-failing", "open", empty, "read", "1", "fixed"}, 179, "preface 24\n",
         "kavlib: severe (179): Cannot allocate array - overflow on array size calculation.\r\r\n"},
        {"taken back", {"init", "preface", "preface-none", "allocate", "1073741824"}, 179, "",
         "kavlib: severe (179): Cannot allocate array - overflow on array size calculation.\r\r\n"},
        {"a processor exception", {"init", "preface", "segv"}, 157, "",
         "kavlib: severe (157): Program Exception - access violation\r\r\n"},
        {"a report of its own", {"init", "preface", "report", "41"}, 41, "",
         "kavlib: severe (41): insufficient virtual memory\r\r\n"},
    };
    for (const preface_case& c : cases) {
        SCOPED_TRACE(c.what);
        const child_result r = run_probe(c.commands);
        EXPECT_EQ(r.exit_status, c.status);
        // With an empty `preface` this compares nothing. An unwanted preface is then caught below,
        // where the report has to begin at the very first character.
        EXPECT_EQ(r.err.substr(0, c.preface.size()), c.preface);
        const std::string report = r.err.substr(c.preface.size());
        EXPECT_EQ(report.substr(0, c.first_report_line.size()), c.first_report_line) << r.err;
        // The search starts behind the expected preface, so a second one anywhere in the report is
        // found.
        EXPECT_EQ(report.find("preface"), std::string::npos) << "once";
    }
}

TEST(FailureReport, RefusedOpensByReason) {
    temp_folder dir;
    dir.write("plain.txt", "x\n");
    const std::string too_long(256, 'n');
    // `line` is the report up to the file name, and `shown` is the name expected after it. The
    // exit status is read out of `line` too, so a case states its number once.
    struct refusal_case {
        std::string typed;
        std::string shown;
        std::string line;
    };
    // "plain.txt/inner" goes through a regular file as if it were a folder and counts as not
    // found. The name of 256 characters is shown as typed, with no directory in front, and a name
    // of blanks is shown as nothing.
    const refusal_case cases[] = {
        {"plain.txt/inner", dir.file("plain.txt/inner"), "kavlib: severe (29): file not found, unit 1, file "},
        {too_long, too_long, "kavlib: severe (43): file name specification error, unit 1, file "},
        {"   ", "", "kavlib: severe (29): file not found, unit 1, file "},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.typed);
        child_setup setup;
        setup.directory = dir.path().string();
        const child_result r = run_probe({"init", "open", c.typed}, setup);
        // "kavlib: severe (" is 16 characters long, so the two digits after it are the number,
        // such as "29". A case with a three-digit number would need a longer cut.
        EXPECT_EQ(r.exit_status, std::stoi(c.line.substr(16, 2)));
        expect_report(r.err, {c.line + c.shown + "\r\r\n"});
    }
}

TEST(FailureReport, FileWithoutWritePermissionIsReadOnly) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    temp_folder dir;
    const std::string path = dir.write("data.txt", "control\n");
    // Replaces all permission bits, so the file can be read by its owner and written by nobody.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const child_result r = run_probe({"init", "open", path, "read", "1", "fixed", "write", "1", "empty"});
    // The record comes out before the failure, which shows that the open succeeded without write
    // permission and that only the later write is refused, with 47.
    EXPECT_EQ(r.out, "[control]\n");
    EXPECT_EQ(r.exit_status, 47);
    EXPECT_EQ(dir.read("data.txt"), "control\n");
}

TEST(FailureReport, ReportAfterOpenPromptStartsOnItsOwnLineWhenStreamsShareAFile) {
    temp_folder dir;
    // The file is opened once and both streams are sent to it, so the prompt and the report land
    // in one file in the order they were written.
    const int both = open(dir.file("console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(both, 0);
    child_setup setup;
    setup.stdout_fd = both;
    setup.stderr_to_stdout = true;
    const child_result r = run_probe({"init", "write", "-1", "prompt", "read", "-4", "free"}, setup);
    close(both);
    EXPECT_EQ(r.exit_status, 24);
    // The prompt leaves its line open. The "\n" after it is no part of the prompt: it is added
    // before the report, which would otherwise start in the middle of that line.
    expect_report(dir.read("console"),
                  {" Input file name: \n", "kavlib: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n"});
}

TEST(FailureReport, PromptOnSeparateStreamsGetsNoExtraLineEnd) {
    const child_result r = run_probe({"init", "write", "-1", "prompt", "read", "-4", "free"});
    EXPECT_EQ(r.exit_status, 24);
    // The same commands as in the test before, with the streams apart. An added line end would
    // show up here after the last blank.
    EXPECT_EQ(r.out, " Input file name: ");
}

TEST(FailureReport, ArraysBelowTheLimitAreCreated) {
    // A count of 0 is an ordinary request and no failure. No memory cap is set in these runs.
    for (const char* count : {"0", "1", "4194304", "5000000"}) {
        SCOPED_TRACE(count);
        const child_result r = run_probe({"init", "allocate", count});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, "allocated\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST(FailureReport, AccessViolationTracebackStartsInTheFaultingProgram) {
    const child_result r = run_probe({"init", "segv"});
    EXPECT_EQ(r.exit_status, 157);
    const auto frames = expect_report(r.err, {"kavlib: severe (157): Program Exception - access violation\r\r\n"});
    // Calling front() on an empty vector is undefined, so the test has to stop here when there is
    // no frame.
    ASSERT_FALSE(frames.empty());
    // The 13 letters of the name and 4 blanks fill the image column of 17. Frames of the code that
    // handles the signal must not come before the probe's own.
    EXPECT_EQ(frames.front().substr(0, 17), "failure_probe    ");
}

TEST(FailureReport, StackOverflowIsWrittenWithoutLineEndExpansion) {
    const child_result r = run_probe({"init", "overflow"});
    EXPECT_EQ(r.exit_status, 170);
    // The recursion is deeper than the report holds: cut at 16384 bytes,
    // in the middle of a frame line.
    EXPECT_EQ(r.err.size(), 16384u);
    // Cuts off the broken last frame line, which would fail the shape check. With no line end at
    // all, npos + 1 wraps to 0 and the empty text fails that check instead.
    const std::string whole_lines = r.err.substr(0, r.err.rfind('\n') + 1);
    // Elsewhere each "\n" is expanded to "\r\n", so a message ends in "\r\r\n" and a frame in
    // "\r\n". Here the same texts keep their own "\r\n" and "\n", hence the different `end`.
    const auto frames = expect_report(whole_lines, {"kavlib: severe (170): Program Exception - stack overflow\r\n"}, "\n");
    EXPECT_EQ(r.err.find("\r\r"), std::string::npos);
    // A frame line takes about 70 bytes, so 16384 bytes hold more than 200 of them. A bound of 100
    // leaves room and still proves a deep walk.
    EXPECT_GT(frames.size(), 100u);
}

// The thread beside the main one has an alternate stack of its own, so its
// stack overflow is reported like the main thread's.
TEST(FailureReport, StackOverflowBesideTheMainThreadIsReported) {
    const child_result r = run_probe({"init", "overflow-beside"});
    EXPECT_EQ(r.exit_status, 170);
    // Position 0 means that nothing was written before the message. Only the first 200 characters
    // are printed on a mismatch, as the report can be long.
    EXPECT_EQ(r.err.find("kavlib: severe (170): Program Exception - stack overflow\r\n"), 0u) << r.err.substr(0, 200);
}

TEST(FailureReport, ErrorLevelReportReturnsAndMessageWithoutPlaceholdersIgnoresValues) {
    // Report 63 is of error level and returns, so the second command still runs. Report 41 is
    // severe and gives the exit status.
    const child_result r = run_probe({"init", "report", "63", "report", "41"});
    EXPECT_EQ(r.exit_status, 41);
    const std::size_t second = r.err.find("kavlib: severe (41)");
    // substr throws when it starts beyond the end, so a missing second report must stop the test
    // before the text is split.
    ASSERT_NE(second, std::string::npos);
    expect_report(r.err.substr(0, second), {"kavlib: error (63): output conversion error, unit 0, file \r\r\n"});
    expect_report(r.err.substr(second), {"kavlib: severe (41): insufficient virtual memory\r\r\n"});
}

TEST(FailureReport, NormalEndWritesNothingToTheErrorStream) {
    const child_result r = run_probe({"init"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(ReportText, TracebackLinesHaveTheFixedColumns) {
    char area[256];
    text_buffer out(area, sizeof area);
    append_traceback_header(out);
    // The name is cut after 17 characters, and the address keeps its low 32 bits: 0x1234ABCDEF is
    // written as 34ABCDEF. The next frame shows the opposite, padding with blanks and with zeros.
    append_traceback_frame(out, "a_module_name_longer_than_17.so", 0x1234ABCDEFull);
    append_traceback_frame(out, "sumerr", 0x42);
    EXPECT_EQ(out.text(), traceback_header + "\n" +
                              "a_module_name_lon  34ABCDEF  Unknown               Unknown  Unknown\n"
                              "sumerr             00000042  Unknown               Unknown  Unknown\n");
}

TEST(ReportText, PlaceholdersAreFilledInOrderAndCutWhereTheBufferEnds) {
    char area[64];
    text_buffer out(area, sizeof area);
    // The value 255 fills two places, as ff for %lx and as 255 for %ld. The number 172 goes to %i,
    // -4 to %d and "F" to %s.
    append_filled(out, "kavlib: severe (%i): code = 0x%lx (%ld), unit %d, file %s", 172, {-4, "F", 255});
    EXPECT_EQ(out.text(), "kavlib: severe (172): code = 0xff (255), unit -4, file F");

    // All ten bytes hold text, the line end and "Stack tra", with none kept back for a terminator.
    char small[10];
    text_buffer cut(small, sizeof small);
    cut.append(abnormal_end_text);
    EXPECT_TRUE(cut.full());
    EXPECT_EQ(cut.text(), "\nStack tra");
}

TEST(ReportText, WalkOfThisThreadReachesItsOutermostFrame) {
    char area[4096];
    text_buffer out(area, sizeof area);
    write_traceback(out, 0);
    EXPECT_TRUE(out.text().starts_with(traceback_header + "\n"));
    // This text at the end would mean that the walk broke off before the outermost frame.
    EXPECT_FALSE(out.text().ends_with(abnormal_end_text)) << out.text();
}

}  // namespace
