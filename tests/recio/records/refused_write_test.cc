// The whole program when the system takes a result record only in part or
// not at all (the file size limit, a full file system): failure 38, and the
// data file ends with its inputs and whole records, never with part of one
// and never with the results of an earlier run.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/results_text.h"
#include "support/temp_folder.h"
#include "tests/recio/failure/report_shape.h"

namespace {

// Inputs whose trace gives a few hundred records of different lengths,
// followed by what an earlier run left.
std::string traced_inputs(int count) {
    std::string values;
    for (int i = 1; i <= count; ++i) values += std::to_string(i * 37 % 1000) + "." + std::to_string(i % 7) + " ";
    return "data\n" + std::to_string(count) + " T\n" + values + "\n";
}

std::string old_results() {
    std::string old;
    for (int i = 0; i < 200; ++i) old += "results of an earlier run\r\n";
    return old;
}

child_setup sumerr_on(const temp_folder& dir, const std::string& name) {
    child_setup setup = sumerr_setup(dir.path().string(), name + "\n");
    setup.timeout_seconds = 30;
    return setup;
}

// The file a run without any limit leaves.
std::string unlimited_result(const std::string& contents) {
    temp_folder dir;
    dir.write("data.txt", contents);
    const child_result r = run_child(sumerr_on(dir, "data.txt"));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return dir.read("data.txt");
}

// `full` cut after its last whole record that ends at or before `limit`, but
// never before the inputs (`inputs` bytes).
std::string whole_records_within(const std::string& full, std::size_t inputs, std::size_t limit) {
    std::size_t end = inputs;
    for (std::size_t at = full.find("\r\n", inputs); at != std::string::npos && at + 2 <= limit;
         at = full.find("\r\n", at + 2)) {
        end = at + 2;
    }
    return full.substr(0, end);
}

// Large files compared whole, a failure shown by sizes and endings.
void expect_same_file(const std::string& actual, const std::string& expected) {
    const auto tail = [](const std::string& s) { return s.substr(s.size() - std::min<std::size_t>(s.size(), 60)); };
    EXPECT_TRUE(actual == expected) << actual.size() << " bytes ending [" << tail(actual) << "], expected "
                                    << expected.size() << " bytes ending [" << tail(expected) << "]";
}

void expect_write_failure(const child_result& r, int error, const std::string& path) {
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_EQ(r.err.substr(0, r.err.find("Image")), std::string("kavlib: ") + std::strerror(error) +
                                                         "\r\r\nkavlib: severe (38): error during write, unit 1, file " +
                                                         path + "\r\r\n");
}

TEST(RefusedWrite, FileSizeLimitLeavesInputsAndWholeRecords) {
    const std::string inputs = traced_inputs(400);
    const std::string full = unlimited_result(inputs + old_results());
    ASSERT_GT(full.size(), inputs.size() + 10000);
    // A limit exactly at a record's end: that record fits, the next gets nothing.
    const std::size_t boundary = full.find("\r\n", inputs.size() + 6000) + 2;
    struct limit_case {
        const char* name;
        std::size_t limit;
    };
    const limit_case cases[] = {
        {"below the inputs", inputs.size() - 7},
        {"at the end of the inputs", inputs.size()},
        {"inside the first record", inputs.size() + 1},
        {"inside a later record", inputs.size() + 3001},
        {"at the end of a record", boundary},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = dir.write("data.txt", inputs + old_results());
        child_setup setup = sumerr_on(dir, "data.txt");
        setup.limits = {{RLIMIT_FSIZE, c.limit}};
        expect_write_failure(run_child(setup), EFBIG, path);
        expect_same_file(dir.read("data.txt"), whole_records_within(full, inputs.size(), c.limit));
    }
}

// A small file system of its own (a tmpfs in a mount namespace of the
// child's), where the system allows one to be made: it fills up in the
// middle of a record.
TEST(RefusedWrite, FullFileSystemLeavesInputsAndWholeRecords) {
    const std::size_t capacity = 32768;
    const std::string inputs = traced_inputs(1500);
    ASSERT_LT(inputs.size(), capacity);
    const std::string full = unlimited_result(inputs + old_results());
    ASSERT_GT(full.size(), capacity);

    temp_folder dir;
    dir.write("data.txt", inputs + old_results());
    std::filesystem::create_directory(dir.file("small"));
    // Status 125: no file system could be made here.
    const std::string script =
        "mount -t tmpfs -o size=" + std::to_string(capacity) + " sumerr-test small 2>/dev/null || exit 125\n"
        "cp data.txt small/data.txt || exit 125\n"
        "cd small && echo data.txt | \"$0\"\n"
        "status=$?\n"
        "cp data.txt ../after.txt\n"
        "exit $status\n";
    child_result r;
    for (const char* namespaces : {"--mount", "--mount --map-root-user"}) {
        child_setup setup = sumerr_on(dir, "");
        setup.args = {"/bin/sh", "-c", std::string("exec unshare ") + namespaces + " /bin/sh -c '" + script + "' \"$0\"",
                      SUMERR_BINARY};
        r = run_child(setup);
        if (r.exit_status == 38) break;
    }
    if (r.exit_status != 38 && !std::filesystem::exists(dir.file("after.txt"))) {
        GTEST_SKIP() << "no small file system can be made here: " << r.err;
    }
    expect_write_failure(r, ENOSPC, dir.file("small/data.txt"));
    expect_same_file(dir.read("after.txt"), whole_records_within(full, inputs.size(), capacity));
}

// A standard output opened for appending takes every record at its end:
// the first record cuts nothing, whatever the position said.
TEST(RefusedWrite, AppendedStandardOutputKeepsWhatWasThere) {
    temp_folder dir;
    const std::string before = "earlier lines\r\n";
    dir.write("out.txt", before);
    child_setup setup = sumerr_on(dir, "");
    setup.args = {"/bin/sh", "-c", "exec \"$0\" >>out.txt", SUMERR_BINARY};
    setup.stdin_text = "CON\ndata\n1 F\n2.5\n";
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(dir.read("out.txt"), before + " Input file name: " + list_results_head +
                                       written_row(single_value_fields) + "\r\nApasa orice tasta\r\n");
}

}  // namespace
