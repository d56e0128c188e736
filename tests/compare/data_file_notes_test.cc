// The notes that protect a data file, on the built companion in a temporary
// folder: a series title that plainly means something else gets a note; every
// note comes before the report of a failure of the same run, with one line on
// what the failure means in the file; and the line named is right also after
// a list long enough to be tried on two threads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/results_text.h"

#include "compare/input/failure_line.h"
#include "compare/input_run.h"
#include "tests/compare/compare_child.h"

namespace {

std::string series_note(const std::string& title, const char* key, const char* series, const std::string& values) {
    return "sumerr-compare: note: d.dat line 1: the title '" + title + "' begins with " + key + ": sumerr computes the " +
           series + " series, not a data list, and writes its table over everything after the count line" + values +
           "; for a data list, begin the title with another word\n";
}

TEST(DataFileNotes, SeriesTitlesThatMeanSomethingElse) {
    struct title_case {
        std::string text;
        std::string err;  // the whole of standard error
    };
    const std::string from_line_3 = ", the values from line 3 on too";
    const std::string earlier_series_results = series_results_head + written_row(harmonic_decade_rows[0]);
    const title_case cases[] = {
        {"ARMA residuals\n3 F\n0.5 0.25 0.125\n", series_note("ARMA residuals", "ARM", "harmonic", from_line_3)},
        {"Alternative measurements\n2 F\n", series_note("Alternative measurements", "Alt", "alternating", "")},
        {"Army\n2 F\n", series_note("Army", "Arm", "harmonic", "")},
        {"altitudes\r\n2 F\r\n", series_note("altitudes", "alt", "alternating", "")},
        {"Armonic series\n3 F\n1 2 3\n", series_note("Armonic series", "Arm", "harmonic", from_line_3)},
        {"Arm\n2 F\n\n   \n,4.5\n", series_note("Arm", "Arm", "harmonic", ", the values from line 5 on too")},
        {"ALT\n2 F\n3*1\n", series_note("ALT", "ALT", "alternating", from_line_3)},
        {"ARMA\x01\xFF residuals, with a title longer than forty characters\n2 F\n",
         series_note("ARMA\\x01\\xFF residuals, with a title longer th...", "ARM", "harmonic", "")},
        // A series named as such, with nothing after the count line but earlier results.
        {"Armonic series\n3 F\n", ""},
        {"Armonica\n3 F\n", ""},
        {"arm: the harmonic series\n3 F\n", ""},
        {"Alternating\n3 F\n", ""},
        {"Alternat\n4 F\n", ""},
        {"ALTERNANTA\n2 F\n", ""},
        {"Alt.\n2 F\n", ""},
        {"Armonic\n1 F\n" + earlier_series_results, ""},
        {"Arm\n1 T\n \r\n s(2) =   1.5000000       err  :  0.00000000    \r\n", ""},
    };
    temp_folder dir;
    for (const title_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        dir.write("d.dat", c.text);
        const child_result r = run_compare(dir, {"d.dat"});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_NE(r.out.find(" series "), std::string::npos) << "the series table all the same";
        EXPECT_EQ(dir.read("d.dat"), c.text);
    }
}

// The file's text in a note is shown as text: bytes that are not printable
// escaped, at most 40 characters of it.
TEST(DataFileNotes, TheFileTextInANoteIsEscapedAndCut) {
    const std::string long_title = "Harmonic series, " + std::string(200, 'x');
    struct shown_case {
        std::string text;
        std::string err;
    };
    const shown_case cases[] = {
        {long_title + "\n1 F\n1\n",
         "sumerr-compare: note: d.dat line 1: the title 'Harmonic series, xxxxxxxxxxxxxxxxxxxxxxx...' reads like a "
         "series, but sumerr reads a data list: only a title beginning with Arm, ARM or arm (the harmonic series) or "
         "Alt, ALT or alt (the alternating series) asks for a series\n"},
        {std::string("Data\n1 F \x1B[2J\0\n1\n", 16),
         "sumerr-compare: note: d.dat line 2: '\\x1B[2J\\x00' after the count and the trace flag is skipped: sumerr "
         "reads the values from line 3 on\n"},
    };
    temp_folder dir;
    for (const shown_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        dir.write("d.dat", c.text);
        const child_result r = run_compare(dir, {"d.dat"});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
    }
}

// What comes before the report: every note, then the companion's line on the
// failure; the report is sumerr's.
TEST(DataFileNotes, NotesComeBeforeAFailureReport) {
    struct failure_case {
        std::string text;
        std::vector<std::string> args;
        int status;
        std::string before;  // standard error up to the report
    };
    const std::string note = "sumerr-compare: note: d.dat ";
    const std::string line = "sumerr-compare: d.dat ";
    const failure_case cases[] = {
        {"Harmonic series\n6 F\n", {}, 24,
         note + "line 1: the title 'Harmonic series' reads like a series, but sumerr reads a data list: only a title "
                "beginning with Arm, ARM or arm (the harmonic series) or Alt, ALT or alt (the alternating series) asks "
                "for a series\n" +
             line + "line 2: the count line asks for 6 values, but the file holds none after it\n"},
        {"Data\n3 F 1 2 3\n", {}, 24,
         note + "line 2: '1 2 3' after the count and the trace flag is skipped: sumerr reads the values from line 3 "
                "on\n" +
             line + "line 2: the count line asks for 3 values, but the file holds none after it\n"},
        {"\xEF\xBB\xBF" "Arm\n12 F\n", {}, 24,
         note + "line 1: a UTF-8 byte-order mark stands before the title; sumerr reads a data list, not the harmonic "
                "series: the title must begin with Arm (or ALT, ...) as its very first characters\n" +
             line + "line 2: the count line asks for 12 values, but the file holds none after it\n"},
        {"Data\n4 F\n1,5 1e39\n", {}, 64,
         note + "line 3: '1,5' is two values for sumerr: a comma separates values; write the decimal point\n" + line +
             "line 3: '1e39' is beyond the range of binary32\n"},
        {"ARMA residuals\n12 F\n1 2 3\n", {}, 179,
         series_note("ARMA residuals", "ARM", "harmonic", ", the values from line 3 on too") + line +
             "line 2: the count line asks for 12 decades, but a series table has at most 9 decades\n"},
        {"Harmonic\n2 F\n1 65520\n", {"--format", "binary16"}, 64,
         note + "line 1: the title 'Harmonic' reads like a series, but sumerr reads a data list: only a title "
                "beginning with Arm, ARM or arm (the harmonic series) or Alt, ALT or alt (the alternating series) asks "
                "for a series\n" +
             line + "line 3: '65520' is beyond the range of binary16\n"},
        // 2^16 has binary16's precision but not its range: toward zero too
        // (where an overflow would give the largest finite number) it is refused.
        {"Data\n2 F\n1 65536\n", {"--format", "binary16", "--rounding", "toward-zero"}, 64,
         line + "line 3: '65536' is beyond the range of binary16\n"},
        // A failure with nothing to note and no line of its own: the report alone.
        {"Data\n2 F\n1 x\n", {}, 59, ""},
    };
    temp_folder dir;
    for (const failure_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        dir.write("d.dat", c.text);
        std::vector<std::string> args = c.args;
        args.push_back("d.dat");
        const child_result r = run_compare(dir, args);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.err.substr(0, c.before.size()), c.before);
        EXPECT_EQ(r.err.substr(c.before.size()).rfind("kavlib: severe (" + std::to_string(c.status) + "): ", 0), 0u)
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("d.dat"), c.text);
    }
}

// 80000 values, 8 a line on lines 3 to 10002: a list the companion first
// tries on two threads, then reads line by line when a value stops it.
TEST(DataFileNotes, AFailureAfterALongListNamesItsLine) {
    std::string values;
    for (int i = 0; i < 10000; ++i) values += "1.25 -2 3e-1 4 5 6 7 8\n";
    struct long_case {
        std::string text;
        int status;
        std::string line;
    };
    const long_case cases[] = {
        {"Data list\n80002 F\n" + values + "1 -4e38\n", 64, "line 10003: '-4e38' is beyond the range of binary32"},
        {"Data list\n80100 F\n" + values, 24, "line 2: the count line asks for 80100 values, but the file holds only 80000 after it"},
    };
    temp_folder dir;
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.line);
        dir.write("d.dat", c.text);
        const child_result r = run_compare(dir, {"d.dat"});
        EXPECT_EQ(r.exit_status, c.status);
        const std::string expected = "sumerr-compare: d.dat " + c.line + "\n";
        EXPECT_EQ(r.err.substr(0, expected.size()), expected);
    }
}

// When the system maps no byte of the data file (an address-space limit, a
// file system without mappings: here the preloaded library refuses every
// mapping of it), the notes read the file whole only up to 1 MiB, since
// sumerr itself would read it record by record in little memory. Up to that
// size the notes and the failure's line are those of the mapped file; a
// longer file gets one note that it is not checked, and a failure then has
// no line of its own. The rest of the run is unchanged.
TEST(DataFileNotes, WithoutAMappingAtMostOneMebibyteIsChecked) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    compare_child unmapped;
    unmapped.env = {sanitizer_env() + ":verify_asan_link_order=0",
                    std::string("LD_PRELOAD=") + SUMERR_FAULT_INJECTION_LIBRARY, "SUMERR_FAULT_FILE=d.dat",
                    "SUMERR_FAULTS=data.mmap@1+=ENOMEM"};
    // A decimal comma on line 3, then values and blanks up to `size` bytes
    // in all; the count asks for every value, or `missing` more.
    struct sized_list {
        std::string text;
        int values = 2;
    };
    const auto list_of_size = [](std::size_t size, int missing) {
        sized_list list;
        std::string body = "1,5\n";
        for (; body.size() < size - 100; ++list.values) body += "0.125\n";
        list.text = "Data list\n" + std::to_string(list.values + missing) + " F\n" + body;
        list.text += std::string(size - list.text.size() - 1, ' ') + "\n";
        return list;
    };
    const std::string comma =
        "sumerr-compare: note: d.dat line 3: '1,5' is two values for sumerr: a comma separates values; write the "
        "decimal point\n";
    const std::string unchecked =
        "sumerr-compare: note: d.dat is not checked for what sumerr would read differently from what was likely "
        "meant: the system did not map it, and without a mapping only a file of up to 1 MiB is checked\n";
    const auto too_few = [](const sized_list& list) {
        return "sumerr-compare: d.dat line 2: the count line asks for " + std::to_string(list.values + 5) +
               " values, but the file holds only " + std::to_string(list.values) + " after it\n";
    };
    constexpr std::size_t mebibyte = 1 << 20;
    const sized_list whole = list_of_size(mebibyte, 0), whole_short = list_of_size(mebibyte, 5);
    const sized_list over = list_of_size(mebibyte + 1, 0), over_short = list_of_size(mebibyte + 1, 5);
    struct unmapped_case {
        const char* what;
        std::string text;
        int status;
        std::string before;         // standard error up to the report, without a mapping
        std::string mapped_before;  // the same with the mapping
    };
    const std::string beyond = comma + "sumerr-compare: d.dat line 3: '1e39' is beyond the range of binary32\n";
    const unmapped_case cases[] = {
        {"a small file", "Data\n3 F\n1,5 2\n", 0, comma, comma},
        {"a small file, a failure", "Data\n4 F\n1,5 1e39\n", 64, beyond, beyond},
        {"1 MiB", whole.text, 0, comma, comma},
        {"1 MiB, a failure", whole_short.text, 24, comma + too_few(whole_short), comma + too_few(whole_short)},
        {"a byte more", over.text, 0, unchecked, comma},
        {"a byte more, a failure", over_short.text, 24, unchecked, comma + too_few(over_short)},
    };
    temp_folder dir;
    for (const unmapped_case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("d.dat", c.text);
        const child_result mapped = run_compare(dir, {"d.dat"});
        const child_result r = run_compare(dir, {"d.dat"}, unmapped);
        EXPECT_EQ(mapped.exit_status, c.status);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, mapped.out);
        for (const auto& [err, before] : {std::pair{r.err, c.before}, std::pair{mapped.err, c.mapped_before}}) {
            EXPECT_EQ(err.substr(0, before.size()), before);
            if (c.status == 0) {
                EXPECT_EQ(err, before);
            } else {
                EXPECT_EQ(err.substr(before.size()).rfind("kavlib: severe (" + std::to_string(c.status) + "): ", 0), 0u)
                    << err;
            }
        }
        EXPECT_EQ(dir.read("d.dat"), c.text);
    }
}

// Without the file's bytes (the data came from the console) or the value's
// line, the line says nothing it cannot know.
TEST(DataFileNotes, TheFailureLineSaysOnlyWhatItKnows) {
    reading_point at;
    at.count_read = true;
    at.n = 3;
    const values_format binary32 = values_format_of(number_format::fp32);
    EXPECT_EQ(failure_line(24, at, std::nullopt, binary32), "");
    EXPECT_EQ(failure_line(24, at, "list\n3 F\n1\n", binary32),
              "line 2: the count line asks for 3 values, but the file holds only 1 after it");
    at.value = "1e39";
    EXPECT_EQ(failure_line(64, at, std::nullopt, binary32), "") << "no line named";
    at.line = 4;
    EXPECT_EQ(failure_line(64, at, std::nullopt, binary32), "line 4: '1e39' is beyond the range of binary32");
    EXPECT_EQ(failure_line(59, at, "list\n3 F\n1\n", binary32), "");
    at.count_read = false;
    EXPECT_EQ(failure_line(179, at, std::nullopt, binary32), "") << "no count read";
}

}  // namespace
