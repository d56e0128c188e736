// The console units in a child process: standard input left where the line
// ends, standard output records byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/results_text.h"
#include "support/temp_folder.h"
#include "tests/recio/failure/report_shape.h"

namespace {

// Reads until end of file or an error; both end the loop, so the cast only sees positive counts.
// On a pipe the end comes only once no write end is open.
std::string read_rest(int fd) {
    std::string rest;
    char chunk[256];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) rest.append(chunk, static_cast<std::size_t>(n));
    return rest;
}

// Parent and child share one open file description, so the offset the child leaves is where
// read_rest goes on. The record shown has lost its CR but kept the blanks around the name.
TEST(StandardInput, RegularFileIsLeftJustAfterTheLineDelivered) {
    temp_folder dir;
    const std::string rest = "second line\n" + std::string(300, 'r') + "\nlast\n";
    const std::string path = dir.write("input.txt", "  data.txt  \r\n" + rest);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    child_setup setup;
    setup.stdin_fd = fd;
    const child_result r = run_probe({"init", "read", "-4", "free"}, setup);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "[  data.txt  ]\n");
    // The same open file, read on by another reader, gives the rest.
    EXPECT_EQ(read_rest(fd), rest);
    close(fd);
}

// Whatever the child read beyond the line feed must be given back: the shared offset has to stand
// at byte 1001, or "rest" would come out short.
TEST(StandardInput, LineLongerThanTheFirstRequestOnRegularFile) {
    temp_folder dir;
    const std::string line(1000, 'n');
    const std::string path = dir.write("input.txt", line + "\nrest\n");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    child_setup setup;
    setup.stdin_fd = fd;
    const child_result r = run_probe({"init", "read", "-4", "fixed"}, setup);
    EXPECT_EQ(r.out, "[" + line + "]\n");
    EXPECT_EQ(read_rest(fd), "rest\n");
    close(fd);
}

// The requests grow while the line goes on, but never past one transfer:
// a request that kept doubling would once ask for nothing, and the empty
// answer would pass for the end of the input in the middle of the line.
TEST(StandardInput, TenMegabyteLineOnRegularFileIsOneRecord) {
    temp_folder dir;
    // 10 << 20 is 10485760 zeros. The "25" after them shows that the very end of the line arrived,
    // not just a long run of its beginning.
    const std::string line = std::string(10 << 20, '0') + "25";
    const std::string path = dir.write("input.txt", line + "\nrest\n");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    child_setup setup;
    setup.stdin_fd = fd;
    const child_result r = run_probe({"init", "open", "CON", "read", "1", "free"}, setup);
    EXPECT_EQ(r.exit_status, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two ten-megabyte strings. The 3
    // bytes taken off are the two brackets and the line feed.
    EXPECT_TRUE(r.out == "[" + line + "]\n") << "a record of " << r.out.size() - 3 << " bytes";
    EXPECT_EQ(read_rest(fd), "rest\n");
    close(fd);
}

// A pipe cannot be moved back, so unlike on a regular file the child must never take a byte beyond
// the line feed.
TEST(StandardInput, PipeIsNotConsumedBeyondTheLine) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const std::string input = "name\nwhat the next reader gets\n";
    // The whole input is in the pipe before the child starts; it is short enough to fit, so this
    // write does not wait for a reader.
    ASSERT_EQ(write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // Without this close the parent would itself hold a write end, and read_rest would wait for
    // ever instead of meeting the end of the input.
    close(p[1]);
    child_setup setup;
    setup.stdin_fd = p[0];
    const child_result r = run_probe({"init", "read", "-4", "free"}, setup);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "[name]\n");
    EXPECT_EQ(read_rest(p[0]), "what the next reader gets\n");
    close(p[0]);
}

// The first read delivers the six characters although no line feed follows them. The second finds
// nothing left and ends the child with 24, after the first record was printed.
TEST(StandardInput, FinalLineWithoutLineEndFromAPipe) {
    child_setup setup;
    setup.stdin_text = "a name";
    const child_result r = run_probe({"init", "read", "-4", "free", "read", "-4", "free"}, setup);
    EXPECT_EQ(r.out, "[a name]\n");
    EXPECT_EQ(r.exit_status, 24);
}

TEST(ConsoleOutput, RecordsByteForByte) {
    struct output_case {
        const char* layout;
        std::string bytes;
    };
    // The prompt ends without a line end, so the answer can be typed on the same line. The closing
    // text and the title start with one, which ends whatever line stood before them.
    const output_case cases[] = {
        {"prompt", " Input file name: "},
        {"closing", "\r\nApasa orice tasta\r\n"},
        {"header", list_results_head},
        {"title", "\r\n" + series_title_text + "\r\n"},
        {"empty", " \r\n"},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.layout);
        const child_result r = run_probe({"init", "write", "-1", c.layout});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, c.bytes);
        EXPECT_EQ(r.err, "");
    }
}

// All 5000 characters must come out in one piece, with one line end before them and one after, and
// no break in between.
TEST(ConsoleOutput, RecordLongerThanItsFirstAreaIsWrittenWhole) {
    const child_result r = run_probe({"init", "long", "-1", "5000"});
    EXPECT_EQ(r.out, "\r\n" + std::string(5000, 'x') + "\r\n");
}

TEST(ConsoleOutput, RegularFileIsCutAfterTheFirstRecord) {
    temp_folder dir;
    // The two records take 18 + 21 = 39 bytes. The file is opened without O_TRUNC, so unless the
    // child cuts it, 61 of the 100 '#' would remain after them.
    const std::string path = dir.write("out.txt", std::string(100, '#'));
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    child_setup setup;
    setup.stdout_fd = fd;
    const child_result r = run_probe({"init", "write", "-1", "prompt", "write", "-1", "closing"}, setup);
    close(fd);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(dir.read("out.txt"), " Input file name: \r\nApasa orice tasta\r\n");
}

TEST(ConsoleOutput, ClosedStandardOutputLosesRecordsSilently) {
    child_setup setup;
    const int closed = open("/dev/null", O_RDONLY);  // writes on it fail with EBADF
    setup.stdout_fd = closed;
    const child_result r = run_probe({"init", "write", "-1", "closing"}, setup);
    close(closed);
    // Failed writes change neither the exit status nor standard error.
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
}

// The blanks, the case and the extension of the name do not matter. Unit 1 then works in both
// directions: its read takes "control" from standard input, its write sends the one-blank record
// to standard output.
TEST(ConsoleDevice, ConAsDataFileReadsStandardInputAndWritesStandardOutput) {
    child_setup setup;
    setup.stdin_text = "control\n";
    const child_result r = run_probe({"init", "open", "  con.txt ", "read", "1", "fixed", "write", "1", "empty"}, setup);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "[control]\n \r\n");
}

}  // namespace
