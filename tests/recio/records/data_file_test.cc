// The data file as the program reads and then writes it: real files in a
// temporary folder, the units of this test process.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recio/output/output_statement.h"
#include "recio/records/units.h"
#include "support/results_text.h"
#include "support/temp_folder.h"

namespace {

// Puts a real file in a temporary folder, opens it as the data file's unit, reads a chosen number
// of records through it and compares what comes back, or the bytes on disk after writing through
// the same unit. How many records a test reads decides where its first write lands, so the reads
// must come before the writes. The units are shared by the whole process, so a test that opens the
// file twice closes them in between.
class DataFile : public ::testing::Test {
protected:
    // Runs after a failed assertion too, and before `dir` is destroyed, so no unit stays open into
    // the next test.
    void TearDown() override { close_all_units(); }

    std::string open(const std::string& contents) {
        const std::string path = dir.write("data.txt", contents);
        open_data_file(path);
        return path;
    }

    std::vector<std::string> read(int count, bool free_form) {
        std::vector<std::string> records;
        for (int i = 0; i < count; ++i) records.emplace_back(get_record(data_file_unit, free_form));
        return records;
    }

    void write_header() {
        write_formatted(data_file_unit, header_layout, {results_header_text.c_str()});
    }

    temp_folder dir;
};

const std::string header_bytes = list_results_head;

TEST_F(DataFile, FirstRecordWrittenFollowsTheLastRecordReadAndCutsTheFile) {
    open("control\n3 F  left over on the line\n1 2 3\nresults of an earlier run\nmore\n");
    EXPECT_EQ(read(2, false), (std::vector<std::string>{"control", "3 F  left over on the line"}));
    write_header();
    EXPECT_EQ(dir.read("data.txt"), "control\n3 F  left over on the line\n" + header_bytes);
}

// Only the first write cuts: one record is read, the four old lines go, and the header then lands
// behind the empty record instead of replacing it.
TEST_F(DataFile, LaterRecordsExtendTheFile) {
    open("control\nold\nold\nold\nold\n");
    read(1, false);
    write_empty_free_form(data_file_unit);
    write_header();
    EXPECT_EQ(dir.read("data.txt"), "control\n \r\n" + header_bytes);
}

// No line end is supplied for the unfinished line, so the header starts right after the "3".
TEST_F(DataFile, FinalLineWithoutLineEndIsARecordAndIsContinued) {
    open("control\n1 2 3");
    EXPECT_EQ(read(2, true), (std::vector<std::string>{"control", "1 2 3"}));
    write_header();
    EXPECT_EQ(dir.read("data.txt"), "control\n1 2 3" + header_bytes);
}

TEST_F(DataFile, SecondRunOnTheSameFileGivesTheSameBytes) {
    const std::string path = open("control\n1 2 3\n");
    read(2, true);
    write_header();
    close_all_units();
    const std::string after_first = dir.read("data.txt");

    // Not `open()`, which would write the original contents again and wipe out the first run's
    // header.
    open_data_file(path);
    read(2, true);
    write_header();
    close_all_units();
    EXPECT_EQ(dir.read("data.txt"), after_first);
}

// Past 8192 bytes the buffer doubles; past a few hundred KiB a single read
// no longer fills the free space, which must not be taken for the line's end.
TEST_F(DataFile, LineLongerThanTheBufferIsReadWhole) {
    for (std::size_t length : {20000u, 400000u, 1100000u}) {
        SCOPED_TRACE(length);
        const std::string long_line(length, 'v');
        open("control\n" + long_line + "\nnext\n");
        // Reading "next" as well shows that the position after the long line is right.
        EXPECT_EQ(read(3, true), (std::vector<std::string>{"control", long_line, "next"}));
        write_header();
        EXPECT_EQ(dir.read("data.txt"), "control\n" + long_line + "\nnext\n" + header_bytes);
        close_all_units();
    }
}

TEST_F(DataFile, LineEndsAndControlBytes) {
    struct line_case {
        const char* name;
        std::string file;
        int record;  // which record is looked at
        std::string fixed;
        std::string free_form;
    };
    // Before a line end, fixed reading drops one CR and free-form reading drops all of them:
    // "abc\r\r\n" gives "abc\r" or "abc". A CR elsewhere in the line stays.
    const line_case cases[] = {
        {"LF", "abc\nnext\n", 1, "abc", "abc"},
        {"CR LF", "abc\r\nnext\n", 1, "abc", "abc"},
        {"CR CR LF", "abc\r\r\nnext\n", 1, "abc\r", "abc"},
        {"only CRs", "\r\r\nnext\n", 1, "\r", ""},
        {"empty line", "\nnext\n", 1, "", ""},
        {"CR inside", "a\rbc\nnext\n", 1, "a\rbc", "a\rbc"},
        {"CR not followed by LF", "ab\rcd\r\nnext\n", 1, "ab\rcd", "ab\rcd"},
        {"Ctrl-Z", "a\x1a\nnext\n", 1, "a\x1a", "a\x1a"},
        {"Ctrl-Z alone on the last line", "x\n\x1a", 2, "\x1a", "\x1a"},
        {"last line ending in CR", "x\nabc\r", 2, "abc", "abc"},
    };
    for (const line_case& c : cases) {
        for (const bool free_form : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (free_form ? ", free-form" : ", fixed"));
            open(c.file);
            // `record` counts from 1, since back() needs at least one record read.
            EXPECT_EQ(read(c.record, free_form).back(), free_form ? c.free_form : c.fixed);
            close_all_units();
        }
    }
}

}  // namespace
