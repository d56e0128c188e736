// The whole program on a data list long enough to be read on two threads,
// against the same file with one comma in its first value record, which the
// list reader alone reads: the same results, written at the same place.
#include <string>

#include <gtest/gtest.h>

#include "recio/input/data_file.h"
#include "tests/recio/failure/report_shape.h"
#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/measured_child.h"
#include "support/temp_folder.h"

namespace {

// Runs sumerr in `dir` on `name` and gives back the file afterwards.
std::string run_on(const temp_folder& dir, const std::string& name, const std::string& input) {
    dir.write(name, input);
    child_setup setup;
    setup.args = {SUMERR_BINARY};
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.new_session = true;
    setup.stdin_text = name + "\n";
    const child_result result = run_child(setup);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return dir.read(name);
}

TEST(ParallelListRun, SameFileAsTheListReaderLeaves) {
    const int n = list_parallel_minimum + 777;
    std::string values;
    for (int i = 0; i < n; ++i) {
        values += std::to_string(i % 1000 - 500) + "." + std::to_string(i % 97) + "E-" + std::to_string(i % 9);
        values += i % 10 == 9 ? "\r\n" : "  ";
    }
    const struct {
        const char* name;
        std::string after;  // what follows the n-th value
    } cases[] = {
        {"values end the file", ""},
        {"notes after the values", "1.5 notes on the last record\nold, results\n"},
        {"last record without LF", "  3.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A comma in place of the blank between the first two values.
        const std::string plain = "list\n" + std::to_string(n) + " F\n" + values + c.after;
        std::string with_comma = plain;
        with_comma[plain.find(' ', plain.find(" F\n") + 3)] = ',';
        temp_folder dir;
        const std::string two_threads = run_on(dir, "plain.dat", plain);
        std::string list_reader = run_on(dir, "comma.dat", with_comma);
        list_reader[plain.find(' ', plain.find(" F\n") + 3)] = ' ';
        EXPECT_EQ(two_threads, list_reader);
        EXPECT_NE(two_threads.find("SUMA_EF"), std::string::npos);
    }
}

}  // namespace

// A count of 10^9 over a file of far fewer values: the two-thread reading
// gives up and the list reader reports the end of the file at once. Only the
// values stored are cleared on the way: the rest of the array's 4 GB is never
// touched, so the run stays small.
TEST(ParallelListRun, TooFewValuesForAHugeCountFailWithoutTouchingTheArray) {
    if (address_sanitizer_build) GTEST_SKIP() << "the sanitizer's shadow memory does not fit this address space";
    if (emulated_build) GTEST_SKIP() << "the emulator keeps the address-space limit to itself and its own memory is the peak";
    std::string values;
    for (int i = 0; i < 65536; ++i) values += "1.5\n";
    const std::string data = "list\n1000000000 F\n" + values;
    temp_folder dir;
    const measured_child run = run_measured(dir, data, "4500000000");
    EXPECT_EQ(run.result.exit_status, 24);
    expect_report(run.result.err, {"kavlib: severe (24): end-of-file during read, unit 1, file " +
                                   dir.file("data.txt") + "\r\r\n"});
    EXPECT_LE(run.peak_memory_kib, 64 * 1024);
    EXPECT_EQ(dir.read("data.txt"), data);
}

// Another process cuts the data file short while its mapped block is read:
// the run ends as reading the same file record by record would, with the
// end-of-file report, never as a processor exception. The preloaded library
// truncates the file to its first page right after it is mapped.
TEST(ParallelListRun, FileCutShortWhileMappedIsEndOfFile) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    std::string values;
    for (int i = 0; i < 2 * list_parallel_minimum; ++i) values += "2.5\n";
    temp_folder dir;
    dir.write("data.txt", "list\n" + std::to_string(2 * list_parallel_minimum) + " F\n" + values);
    child_setup setup = sumerr_setup(dir.path().string(), "data.txt\n");
    // The preloaded library comes before the address sanitizer's runtime,
    // which would otherwise refuse to start.
    setup.env = {sanitizer_env() + ":verify_asan_link_order=0",
                 std::string("LD_PRELOAD=") + SUMERR_CUT_ON_MAP_LIBRARY, "SUMERR_CUT_ON_MAP=/data.txt",
                 "SUMERR_CUT_KEEP=4096"};
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 24) << r.err;
    expect_report(r.err, {"kavlib: severe (24): end-of-file during read, unit 1, file " + dir.file("data.txt") +
                          "\r\r\n"});
}
