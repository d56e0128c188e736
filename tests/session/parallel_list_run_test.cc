// The whole program on a data list long enough to be read on two threads,
// against the same file with one comma in its first value record, which the
// list reader alone reads: the same results, written at the same place.
#include <string>

#include <gtest/gtest.h>

#include "recio/input/data_file.h"
#include "support/child_process.h"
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
