// The whole program on real data files: the name typed on standard input (a
// pipe or a file), no controlling terminal, and the data file compared byte
// for byte afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/results_text.h"
#include "support/temp_folder.h"
#include "tests/recio/failure/report_shape.h"

namespace {

// Whole standard output of a run that ends normally, key prompt included. The typed name is
// missing from it because a pipe or file echoes nothing, so the line break follows the prompt
// directly.
const std::string console_shown = " Input file name: \r\nApasa orice tasta\r\n";

const std::string& list_header = list_results_head;
const std::string& series_head = series_results_head;

// Decade k's row, preceded by its empty record, at k (none at 0).
const std::string harmonic_row[] = {"", written_row(harmonic_decade_rows[0]), written_row(harmonic_decade_rows[1]),
                                    written_row(harmonic_decade_rows[2])};
const std::string alternating_row[] = {"", written_row(alternating_decade_rows[0]),
                                       written_row(alternating_decade_rows[1]), written_row(alternating_decade_rows[2])};

// The trace of the ten harmonic terms 1/1 .. 1/10.
const std::string harmonic_trace =
    " \r\n"
    " s(2) =   1.5000000       err  :   0.0000000    \r\n"
    " s(3) =   1.8333334       err  : -2.98023224E-08\r\n"
    " s(4) =   2.0833335       err  : -1.19209290E-07\r\n"
    " s(5) =   2.2833335       err  : -4.47034836E-08\r\n"
    " s(6) =   2.4500003       err  : -7.45058060E-08\r\n"
    " s(7) =   2.5928574       err  :  7.45058060E-08\r\n"
    " s(8) =   2.7178574       err  :   0.0000000    \r\n"
    " s(9) =   2.8289685       err  : -5.21540642E-08\r\n"
    " s(10) =   2.9289684       err  :  9.68575478E-08\r\n"
    "\r\n"
    " s    =   2.9289684       s_err: -1.49011612E-07\r\n";

// The ten harmonic terms as a data list: each decimal converts to the
// single value 1.0f / i.
const std::string harmonic_terms = "1 0.5 0.333333343 0.25 0.2\n0.166666672 0.142857149 0.125 0.111111112 0.1\n";

// Data-list result rows, each preceded by its empty record.
const std::string big_small_big_row = written_row(big_small_big_fields);
const std::string zero_row = written_row("   0.000000       0.000000         0.000000        0.0000000    ");
const std::string single_value_row = written_row(single_value_fields);
const std::string harmonic_list_row = written_row("   2.928968     -1.4901161E-07     2.928968        2.9289683    ");

// A bare name without a folder, so it resolves only because run_on makes the test's folder the
// child's working directory.
const char* const data_name = "data.txt";

// How the name reaches standard input: `pipe` goes through stdin_text, `file` through a descriptor
// opened on a real file.
enum class name_input { pipe, file };

// Runs sumerr in `dir` on data.txt, the name typed on standard input, in a
// session of its own so that no terminal is waited on.
child_result run_on(const temp_folder& dir, name_input how = name_input::pipe) {
    // The timeout turns a run that waits for a key into a failed check instead of a hanging test.
    child_setup setup;
    setup.args = {SUMERR_BINARY};
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.new_session = true;
    setup.timeout_seconds = 20;
    int fd = -1;
    if (how == name_input::pipe) {
        setup.stdin_text = std::string(data_name) + "\n";
    } else {
        // The name goes into a second file beside the data file, which leaves the bytes compared
        // later untouched. The child gets a duplicate of this descriptor, so it has to stay open
        // here until run_child has started the child, and it is closed below.
        fd = open(dir.write("typed.txt", std::string(data_name) + "\n").c_str(), O_RDONLY);
        setup.stdin_fd = fd;
    }
    child_result result = run_child(setup);
    if (fd >= 0) close(fd);
    // A non-fatal check: the result is still returned, so the caller's comparisons report what the
    // killed run had written.
    EXPECT_FALSE(result.timed_out);
    return result;
}

// Checks the three outcomes separately, so one failure does not hide the others; the captured
// error text is attached to a wrong exit status. Standard error must be empty, which also catches
// a sanitizer report.
void expect_normal_end(const child_result& result) {
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, console_shown);
    EXPECT_EQ(result.err, "");
}

// One run on the data file in `dir`: it ends normally and leaves `expected`.
void expect_run_leaves(const temp_folder& dir, const std::string& expected, name_input how = name_input::pipe) {
    // run_on returns after the child has been reaped, so the file read next is in its final state.
    expect_normal_end(run_on(dir, how));
    EXPECT_EQ(dir.read(data_name), expected);
}

// One run described by its file before and after. `name` is a plain pointer used as the failure
// label, so it has to outlive the case; the callers pass string literals.
struct file_case {
    const char* name;
    std::string input;
    std::string expected;  // the whole file after the run
};

// A data file of the records the run reads (`read`) and lines after them
// (`cut`); afterwards it holds the records read, then `appended`.
file_case written_after(const char* name, const std::string& read, const std::string& appended,
                        const std::string& cut = "") {
    // For read "arm\n0 T\n", cut "1 2\n" and appended series_head, the file starts as "arm\n0 T\n1
    // 2\n" and must end as "arm\n0 T\n" followed by series_head.
    return {name, read + cut, read + appended};
}

void check_cases(const std::vector<file_case>& cases) {
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps the results of one run out of the input of the next.
        temp_folder dir;
        dir.write(data_name, c.input);
        expect_run_leaves(dir, c.expected);
    }
}

TEST(WholeRun, ResultsFollowTheRecordsRead) {
    check_cases({
        written_after("data list", "data\n3 F\n1.0E+30 1.0 -1.0E+30\n", list_header + big_small_big_row),
        written_after("earlier results are cut", "data\n3 F\n1.0E+30 1.0 -1.0E+30\n", list_header + big_small_big_row,
                      "old\nresults\n"),
        written_after("harmonic table", "arm\n3 F\n", series_head + harmonic_row[1] + harmonic_row[2] + harmonic_row[3],
                      "old\n"),
        written_after("alternating table", "alt\n3 F\n",
                      series_head + alternating_row[1] + alternating_row[2] + alternating_row[3]),
        written_after("one decade traced", "Arm\n1 T\n", series_head + harmonic_trace + harmonic_row[1]),
        written_after("two decades: no trace", "ARM\n2 T\n", series_head + harmonic_row[1] + harmonic_row[2]),
        written_after("data list traced", "data\n10 T\n" + harmonic_terms,
                      harmonic_trace + list_header + harmonic_list_row),
        written_after("one value traced: no step records", "data\n1 T\n2.5\n",
                      "\r\n s    =   2.5000000       s_err:   0.0000000    \r\n" + list_header + single_value_row),
        written_after("no decades", "arm\n0 T\n", series_head, "1 2\n"),
        written_after("negative decades", "Alt\n-4 F\n", series_head),
        written_after("data list of no values still takes a record", "data\n0 T\n5 6\n", list_header + zero_row,
                      "old\n"),
        written_after("data list of a negative count", "data\n-3 F\n\n", list_header + zero_row),
        // The exact sum is exact however far apart the terms lie: the small
        // term survives the cancellation whole (1e-10 is 1.0000000133e-10 as
        // a binary32 value).
        written_after("cancellation across 200 binary orders", "data\n3 F\n1.0E+30 1.0E-30 -1.0E+30\n",
                      list_header + written_row("  1.0000000E-30  1.0000000E-30     0.000000       1.00000000E-30")),
        written_after("cancellation across 100 binary orders", "data\n3 F\n1E20 1E-10 -1E20\n",
                      list_header + written_row("  1.0000000E-10  1.0000000E-10     0.000000       1.00000001E-10")),
    });
}

// ARM, Arm and arm select the harmonic series, ALT, Alt and alt the alternating one, and
// characters after the third are ignored. Other mixes of case, a leading blank, or a shorter or
// empty record fall back to a data list.
TEST(WholeRun, ModeFollowsTheFirstThreeCharactersExactly) {
    // One decade for a series, one value for a data list: the same record serves both modes, and
    // the outcome shows which was chosen.
    const std::string parameters = "\n1 F\n";
    const std::string data_list = list_header + single_value_row;
    const std::string harmonic = series_head + harmonic_row[1];
    const std::string alternating = series_head + alternating_row[1];
    // `appended` refers to the strings above, which outlive this table.
    const struct {
        const char* control;
        const std::string& appended;
    } series[] = {
        {"Armonica", harmonic}, {"armonica", harmonic}, {"ARM", harmonic},
        {"ALTERNATING", alternating}, {"alt", alternating}, {"Alt", alternating},
    };
    std::vector<file_case> cases;
    // A series reads no value record: the value line is cut.
    for (const auto& m : series) cases.push_back(written_after(m.control, m.control + parameters, m.appended, "2.5\n"));
    // Here the 2.5 line is read as the list's value, so it belongs to the records kept, whereas in
    // the series cases it is cut. With the empty control, the blank first line is itself the
    // control record.
    for (const char* control : {"aRm", " arm", "ar", "", "ALt", "alT"})
        cases.push_back(written_after(control, control + parameters + "2.5\n", data_list));
    check_cases(cases);
}

// Different layouts of the same three values must give one identical row. Extra items on a record
// are skipped but stay in the file: the 9s after the flag are not taken as values, and the record
// ending in 7 8 is kept whole. A comma opening a record separates it from the value before and
// does not stand for an empty value.
TEST(WholeRun, ValuesReadAlikeHoweverSpreadOverRecords) {
    const std::string results = list_header + big_small_big_row;
    check_cases({
        written_after("one per record", "data\n3 F\n1.0E+30\n1.0\n-1.0E+30\n", results),
        written_after("blank lines between", "data\n3 F\n\n1.0E+30 1.0\n\n  \n-1.0E+30\n", results),
        written_after("commas across records", "data\n3 F\n1.0E+30\n,1.0 ,\n-1.0E+30\n", results),
        written_after("count and flag on records of their own", "data\n3\n\nF\n1.0E+30 1.0 -1.0E+30\n", results),
        written_after("rest of the parameter record dropped", "data\n3 F 9 9 9\n1.0E+30 1.0 -1.0E+30\n", results),
        written_after("rest of the last value record dropped", "data\n3 F\n1.0E+30 1.0 -1.0E+30 7 8\n", results,
                      "old\n"),
        written_after("CR LF line ends", "data\r\n3 F\r\n1.0E+30 1.0 -1.0E+30\r\n", results),
    });
}

TEST(WholeRun, RunningAgainReplacesTheResults) {
    // `after_first` and `after_second` differ when the last input line is open, because the first
    // run's output then closes that line.
    struct rerun_case {
        const char* name;
        std::string input;
        std::string after_first;
        std::string after_second;
    };
    const std::string results = list_header + big_small_big_row;
    const rerun_case cases[] = {
        {"last line ended", "data\n3 F\n1.0E+30 1.0 -1.0E+30\n", "data\n3 F\n1.0E+30 1.0 -1.0E+30\n" + results,
         "data\n3 F\n1.0E+30 1.0 -1.0E+30\n" + results},
        // The first run's first record ends the open line; the second run
        // reads that line and writes one line further down.
        {"last line without LF", "data\n3 F\n1.0E+30 1.0 -1.0E+30", "data\n3 F\n1.0E+30 1.0 -1.0E+30" + results,
         "data\n3 F\n1.0E+30 1.0 -1.0E+30\r\n" + results},
        {"series, last line without LF", "arm\n3 F",
         "arm\n3 F" + series_head + harmonic_row[1] + harmonic_row[2] + harmonic_row[3],
         "arm\n3 F\r\n" + series_head + harmonic_row[1] + harmonic_row[2] + harmonic_row[3]},
    };
    for (const rerun_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        dir.write(data_name, c.input);
        expect_run_leaves(dir, c.after_first);
        // The third run must leave the same bytes as the second, which shows that the file has
        // settled and no longer grows by a blank line per run.
        for (int run = 2; run <= 3; ++run) {
            SCOPED_TRACE(run);
            expect_run_leaves(dir, c.after_second);
        }
    }
}

// Both kinds of input must get past the closing key prompt with nobody to press a key; run_on's
// time limit exposes a run that waits.
TEST(WholeRun, WithoutATerminalEndsByItself) {
    for (const name_input how : {name_input::pipe, name_input::file}) {
        SCOPED_TRACE(how == name_input::pipe ? "name on a pipe" : "name in a file");
        temp_folder dir;
        dir.write(data_name, "data\n3 F\n1.0E+30 1.0 -1.0E+30\n");
        expect_run_leaves(dir, "data\n3 F\n1.0E+30 1.0 -1.0E+30\n" + list_header + big_small_big_row, how);
    }
}

// 10^9 still fits a signed 32-bit integer and 10^10 does not; the second case takes the largest
// such integer as the exponent itself.
TEST(WholeRun, MoreThanNineDecadesEndAfterTheHeader) {
    for (const char* decades : {"10", "2147483647"}) {
        SCOPED_TRACE(decades);
        temp_folder dir;
        const std::string read = std::string("arm\n") + decades + " F\n";
        // The old line shows that the results were already cut, and the header written, before the
        // run failed.
        dir.write(data_name, read + "old\n");
        const child_result result = run_on(dir);
        EXPECT_EQ(result.exit_status, 179);
        // The key prompt is absent: a run ending with this error stops after asking for the name.
        EXPECT_EQ(result.out, " Input file name: ");
        expect_report(result.err,
                      {"kavlib: severe (179): Cannot allocate array - overflow on array size calculation.\r\r\n"});
        EXPECT_EQ(dir.read(data_name), read + series_head);
    }
}

// Counterpart of the "data list of no values" case: a count of zero still fetches one value
// record, so a file ending after the parameters gives error 24.
TEST(WholeRun, NoValueRecordForAnEmptyListIsEndOfFile) {
    temp_folder dir;
    dir.write(data_name, "data\n0 F\n");
    const child_result result = run_on(dir);
    EXPECT_EQ(result.exit_status, 24);
    expect_report(result.err, {"kavlib: severe (24): end-of-file during read, unit 1, file " + dir.file(data_name) +
                               "\r\r\n"});
    // The failure comes before anything is written, so the data file keeps its bytes.
    EXPECT_EQ(dir.read(data_name), "data\n0 F\n");
}

// The bundled examples through their runner, which works on a copy.
TEST(WholeRun, BundledExamplesRunOnACopy) {
    // The folder comes from a build-time macro, so the test does not depend on the directory it is
    // started from.
    const std::string examples = std::string(SUMERR_SOURCE_DIR) + "/examples";
    const struct {
        const char* name;
        // The list sample spans the end of the data and the whole result; the series samples pick
        // one row out of the table.
        std::string shown;  // part of the file shown after the run
    } cases[] = {
        {"list", "1.0E+30 1.0 -1.0E+30\n" + list_header + big_small_big_row},
        {"harmonic", "\r\n   6   14.39273      3.5369694E-02     14.35736        14.392727    \r\n"},
        {"alternating", "\r\n   4  0.6930972      5.4927223E-06    0.6930917       0.69309718    \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string example = examples + "/" + c.name + ".dat";
        std::ifstream in(example, std::ios::binary);
        // Read as raw bytes before the run, both to find the text in the output and to prove
        // afterwards that the bundled file is unchanged.
        const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        child_setup setup;
        setup.args = {examples + "/run", c.name};
        // Tells the runner which built program to use through its SUMERR variable.
        setup.env = {"SUMERR=" SUMERR_BINARY, sanitizer_env()};
        setup.new_session = true;
        const child_result result = run_child(setup);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        // Results go after the records read, so the original text must appear intact right below
        // the runner's heading.
        EXPECT_NE(result.out.find(std::string("--- ") + c.name + ".dat after the run (exit status 0) ---\n" + before),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
        std::ifstream again(example, std::ios::binary);
        EXPECT_EQ(before, std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()));
    }
}

}  // namespace

// A small stack limit must not change how a run ends: the threads the
// programs start choose their own stacks, each with an alternate signal
// stack, so the run either completes or ends with the stack overflow report
// (170), never by a signal. Both programs start a second thread for a series.
// Below about 24 KiB the dynamic loader itself may run out of stack before
// any program starts (the system's /bin/true too): no limit that low here.
TEST(WholeRun, SmallStackLimitsEndWithResultsOrAReport) {
    if (address_sanitizer_build || thread_sanitizer_build) {
        GTEST_SKIP() << "the sanitizers' runtimes need more stack than these limits leave";
    }
    if (emulated_build) GTEST_SKIP() << "the emulator itself needs more stack than these limits leave";
    temp_folder dir;
    const std::string series = "arm\n3 F\n";
    for (const unsigned long long limit : {24576ull, 65536ull, 147456ull}) {
        for (const bool companion : {false, true}) {
            SCOPED_TRACE(std::to_string(limit) + (companion ? " sumerr-compare" : " sumerr"));
            dir.write("s3.dat", series);
            child_setup setup = sumerr_setup(dir.path().string(), "", {"s3.dat"});
            if (companion) setup.args[0] = SUMERR_COMPARE_BINARY;
            setup.limits = {{RLIMIT_STACK, limit}};
            const child_result r = run_child(setup);
            EXPECT_EQ(r.signal, 0) << r.err;
            if (r.exit_status != 0) {
                EXPECT_EQ(r.exit_status, 170) << r.err;
                EXPECT_NE(r.err.find("(170): Program Exception - stack overflow"), std::string::npos) << r.err;
            }
            // sumerr-compare passes its widest limit: the main thread's stack
            // holds everything it does.
            if (companion && limit == 147456ull) {
                EXPECT_EQ(r.exit_status, 0) << r.err;
            }
        }
    }
}
