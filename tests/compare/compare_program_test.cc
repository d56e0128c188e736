// sumerr-compare as a program: the bundled examples, the data file left as it
// was (also when the run fails), the same failure reports as sumerr for the
// same bad files, the command line, and the CSV read back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/methods/format_arithmetic.h"
#include "compare/methods/format_rounding.h"
#include "compare/rows/method_table.h"
#include "compare/formats/number_format.h"
#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/unix_socket.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

// v rounded once to `format`, to nearest (format_rounding.h).
double round_double_in(double v, number_format format) {
    return with_arithmetic_of(format, [v](auto f) { return round_double_to<decltype(f)::policy>(v); });
}

// sumerr on the same file, its name typed on a pipe, without a terminal.
child_result run_sumerr(const temp_folder& dir, const std::string& name) {
    child_setup setup;
    setup.args = {SUMERR_BINARY};
    // The child starts in the temporary folder, so a bare name such as data.txt reaches the file
    // the test wrote there.
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.new_session = true;
    // The line end completes the typed name, as the Enter key would at a terminal.
    setup.stdin_text = name + "\n";
    setup.timeout_seconds = 120;
    child_result result = run_child(setup);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // compile only in functions returning void.
    EXPECT_FALSE(result.timed_out);
    return result;
}

// A file's content with its modification time. The time is kept because a program that rewrote the
// same bytes would leave the content equal and still have written to the file.
struct file_state {
    std::string bytes;
    timespec modified{};
};

file_state state_of(const temp_folder& dir, const std::string& name) {
    // Zeroed first, so a failed stat is reported and leaves a time of 0 instead of an
    // indeterminate one. Reading the bytes afterwards does not alter the modification time.
    struct stat st{};
    EXPECT_EQ(stat(dir.file(name).c_str(), &st), 0);
    return {dir.read(name), st.st_mtim};
}

// Seconds and nanoseconds are compared apart, since timespec has no equality operator; the
// nanoseconds catch a rewrite within the same second.
void expect_unchanged(const file_state& before, const file_state& after) {
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
}

// The first line of a report (what sumerr would show first).
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// Reads in binary mode, so the copy in the test folder has the example's exact bytes. A file that
// cannot be opened gives an empty string, and the run on that copy then fails with status 24, as
// the empty file does in FailsAsSumerrDoes.
std::string example(const std::string& name) {
    std::ifstream in(std::string(SUMERR_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CompareProgram, BundledExamples) {
    struct example_case {
        const char* file;
        std::vector<std::string> blocks;  // the first line of each row's block
    };
    // The condition number is the sum of the terms' magnitudes divided by the magnitude of the
    // exact sum. Harmonic terms are all positive, so it is 1. The ten alternating terms have the
    // same magnitudes, which add up to 2.92897, and 2.92897 / 0.645635 gives 4.54. For list.dat, a
    // sum of 1 with 2e+30 means that nearly everything cancels.
    const example_case examples[] = {
        {"harmonic.dat", {"10^1 terms: exact sum 2.928968280553817749023438, condition number 1",
                          "10^6 terms: exact sum 14.39272678847430597670609, condition number 1"}},
        {"alternating.dat", {"10^1 terms: exact sum 0.6456349343061447143554688, condition number 4.54"}},
        {"list.dat", {"3 values: exact sum 1, condition number 2e+30"}},
    };
    for (const example_case& e : examples) {
        SCOPED_TRACE(e.file);
        temp_folder dir;
        dir.write(e.file, example(e.file));
        // Taken after the write and before the run, so that any difference found later comes from
        // the run.
        const file_state before = state_of(dir, e.file);
        const child_result r = run_compare(dir, {e.file});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("sumerr-compare: ")) << r.out;
        // The line ends on both sides make this a match of a whole line; without them "condition
        // number 1" would also be found in a line ending in "condition number 1.5".
        for (const std::string& block : e.blocks) EXPECT_NE(r.out.find("\n" + block + "\n"), std::string::npos) << r.out;
        expect_unchanged(before, state_of(dir, e.file));
    }
}

// Bad data files fail with sumerr's report and status, and are left as they were.
// The companion ends with sumerr's report and status; before the report, a
// line of its own says what the failure means in the file (none for 59).
TEST(CompareProgram, FailsAsSumerrDoes) {
    struct bad_case {
        const char* name;
        std::string bytes;
        int status;
        std::string line;  // the companion's line before the report, after "data.txt "
    };
    const std::string count_or_flag =
        " is no count or trace flag: the count line holds the count, a whole number from -2147483648 to 2147483647, "
        "then the trace flag, T or F";
    const bad_case cases[] = {
        {"empty file", "", 24,
         "line 1: the file is empty; sumerr reads the title from line 1, the count and the trace flag from line 2"},
        {"no parameter record", "list\n", 24,
         "line 2: the file ends before the count line, which holds the count and the trace flag (T or F)"},
        {"no trace flag", "list\n3\n", 24,
         "line 2: the file ends before the count line gives both the count and the trace flag (T or F)"},
        {"a value missing", "list\n3 F\n1 2\n", 24,
         "line 2: the count line asks for 3 values, but the file holds only 2 after it"},
        {"no value at all", "list\n1 F\n", 24, "line 2: the count line asks for 1 value, but the file holds none after it"},
        {"no value line for none", "list\n0 F\n", 24,
         "line 2: the count line asks for no value, but sumerr reads one line of values all the same, and the file "
         "ends after the count line"},
        {"a value with a letter", "list\n3 F\n1 x 2\n", 59, ""},
        {"a value that overflows", "list\n3 F\n1 1e39 2\n", 64, "line 3: '1e39' is beyond the range of binary32"},
        {"a repeated value that overflows", "list\n3 F\n2*1e39 1\n", 64, "line 3: '1e39' is beyond the range of binary32"},
        {"a repeat count that is no whole number", "list\n3 F\n1\n\n 2, 3e38*2\n", 64,
         "line 5: '3e38*' is no repeat count: a repeat count is a whole number of at most 2147483647"},
        {"a logical among the values", "list\n3 F\n1 T 2\n", 64, "line 3: 'T' is not a number"},
        {"a quoted value", "list\n3 F\n1 '2' 2\n", 64, "line 3: '2' is a quoted text, no number"},
        {"a count that is a logical", "list\nT F\n", 64, "line 2: 'T'" + count_or_flag},
        {"a count beyond 32 bits", "list\n3e9 F\n", 64, "line 2: '3e9'" + count_or_flag},
        {"a trace flag that is a number", "list\n3 1\n1 2 3\n", 64, "line 2: '1'" + count_or_flag},
        {"a trace flag on the next line", "list\n3\n1 2 3\n", 64, "line 3: '1'" + count_or_flag},
        {"too many decades", "Armonic\n10 F\n", 179,
         "line 2: the count line asks for 10 decades, but a series table has at most 9 decades"},
        {"too many values", "list\n1073741824 F\n", 179,
         "line 2: the count line asks for 1073741824 values, but a data list holds at most 1073741823"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        dir.write("data.txt", c.bytes);
        const file_state before = state_of(dir, "data.txt");
        const child_result compared = run_compare(dir, {"data.txt"});
        expect_unchanged(before, state_of(dir, "data.txt"));
        const child_result sumerr = run_sumerr(dir, "data.txt");
        EXPECT_EQ(compared.exit_status, c.status) << compared.err;
        EXPECT_EQ(sumerr.exit_status, c.status) << sumerr.err;
        const std::string own = c.line.empty() ? "" : "sumerr-compare: data.txt " + c.line + "\n";
        EXPECT_EQ(compared.err.substr(0, own.size()), own);
        EXPECT_EQ(first_line(compared.err.substr(own.size())), first_line(sumerr.err));
        EXPECT_EQ(compared.out, "");
    }
}

TEST(CompareProgram, FilesThatCannotBeOpened) {
    temp_folder dir;
    const child_result missing = run_compare(dir, {"missing.txt"});
    EXPECT_EQ(missing.exit_status, 29);
    // The report names the file by its full path although the argument was a bare name. first_line
    // keeps the line end, so the two carriage returns and the line feed are compared as well, and
    // a report without a line feed would come out empty and not match.
    EXPECT_EQ(first_line(missing.err),
              "kavlib: severe (29): file not found, unit 1, file " + dir.file("missing.txt") + "\r\r\n");
    // The failed open must not have created the file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.txt"));

    // A folder, a FIFO (the open does not wait for a writer) and a socket:
    // refused before anything is read, with sumerr's reports.
    std::filesystem::create_directory(dir.path() / "folder");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const int listener = listening_socket(dir.file("socket"));
    ASSERT_GE(listener, 0);
    const struct {
        const char* name;
        const char* system_text;
    } refused[] = {{"folder", "Is a directory"}, {"fifo", "Illegal seek"}, {"socket", "Illegal seek"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // An open that did wait for a writer would hold the FIFO case until the 120-second limit,
        // which run_compare reports as a failure.
        const child_result compared = run_compare(dir, {r.name});
        EXPECT_EQ(compared.exit_status, 30);
        EXPECT_EQ(first_line(compared.err), std::string("kavlib: ") + r.system_text + "\r\r\n");
        const child_result sumerr = run_sumerr(dir, r.name);
        EXPECT_EQ(sumerr.exit_status, 30);
        // The reports are compared up to the word "Image"; what follows it may differ between the
        // two programs. If the word is absent, find gives npos and substr takes the whole text.
        EXPECT_EQ(compared.err.substr(0, compared.err.find("Image")), sumerr.err.substr(0, sumerr.err.find("Image")));
    }
    close(listener);
}

// A data file that only allows reading is read all the same (sumerr would
// stop at its first write), and its bytes and time stay as they were.
TEST(CompareProgram, ReadOnlyDataFile) {
    temp_folder dir;
    // In binary32 numbers near 1e8 are 8 apart, so 1e8 + 1 rounds back to 1e8 and a plain running
    // sum ends at 0. The expected 1 therefore shows that the exact sum was printed.
    dir.write("data.txt", "list\n3 F\n1e8 1 -1e8\n");
    ASSERT_EQ(chmod(dir.file("data.txt").c_str(), 0444), 0);
    const file_state before = state_of(dir, "data.txt");
    const child_result r = run_compare(dir, {"data.txt"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("3 values: exact sum 1,"), std::string::npos);
    expect_unchanged(before, state_of(dir, "data.txt"));
}

const std::string methods_keys_message =
    "--methods takes method keys separated by commas: ordinary,compensated,kahan,neumaier,pairwise,sumk3,binary64,"
    "numpy,lanes:4,lanes:8,lanes:16,tree,blocked,increasing,decreasing,permuted,priest,ifastsum,rounded_exact "
    "(blocked:B with its block length B), or all";
const std::string block_length_message = "--methods blocked:B takes a block length B from 2 to 1073741824";

TEST(CompareProgram, CommandLine) {
    temp_folder dir;
    dir.write("data.txt", "list\n2 F\n1 2\n");
    std::vector<usage_case> usage = {
        {{}, "no data file given"},
        {{"a.txt", "b.txt"}, "more than one data file given ('a.txt', 'b.txt')"},
        {{"--bogus", "data.txt"}, "unknown option '--bogus'"},
        {{"data.txt", "--csv"}, "--csv needs a value"},
        {{"data.txt", "--plot", "errors.pdf"}, "--plot needs a file name ending in .svg or .png"},
        {{"data.txt", "--plot-size", "20x20"},
         "--plot-size needs WIDTHxHEIGHT, from 640x480 (smaller is not legible) to 10000x10000 pixels"},
        {{"data.txt", "--plot-size", "639x480"},
         "--plot-size needs WIDTHxHEIGHT, from 640x480 (smaller is not legible) to 10000x10000 pixels"},
        {{"data.txt", "--plot-size", "640x479"},
         "--plot-size needs WIDTHxHEIGHT, from 640x480 (smaller is not legible) to 10000x10000 pixels"},
        {{"data.txt", "--condition-sweep", "3"}, "--condition-sweep makes its own lists: no data file ('data.txt')"},
        {{"--condition-sweep", "3", "--generate", "5"},
         "--condition-sweep makes its own lists: no --generate or --condition"},
        {{"--condition-sweep", "39"}, "--condition-sweep needs a count of decades K from 0 to 38"},
        {{"data.txt", "--csv", "a.csv", "--csv=b.csv"}, "--csv is given twice"},
        {{"data.txt", "--csv", "data.txt"}, "'data.txt' is the data file, which is never written"},
        {{"data.txt", "--csv", "./data.txt"}, "'./data.txt' is the data file, which is never written"},
        {{"data.txt", "--csv", "x.svg", "--plot", "x.svg"}, "--csv and --plot name the same file"},
        {{"data.txt", "--plot", "a\nb.svg"}, "a file name with a line break cannot be handed to gnuplot"},
        {{"data.txt", "--plot-time-limit", "0"}, "--plot-time-limit needs a number of seconds above 0, up to 86400"},
        {{"data.txt", "--plot-time-limit=86400.5"},
         "--plot-time-limit needs a number of seconds above 0, up to 86400"},
        {{"data.txt", "--plot-time-limit", "1m"}, "--plot-time-limit needs a number of seconds above 0, up to 86400"},
        {{"--generate", "5", "--condition", "10", "--term-by-term", "new.dat"},
         "--generate writes only the new list: no --values, --csv, --plot or --term-by-term with it"},
        {{"--generate", "5", "--condition", "10", "--confidence", "0.9", "new.dat"},
         "--generate writes only the new list: no --confidence with it"},
        {{"data.txt", "--confidence", "0.9", "--confidence=0.99"}, "--confidence is given twice"},
        // A link to nothing would make a file appear wherever it points.
        {{"data.txt", "--csv", "dangling.csv"},
         "'dangling.csv' is a symbolic link to a file that does not exist; give the file's own name"},
        {{"data.txt", "--plot", "dangling.svg"},
         "'dangling.svg' is a symbolic link to a file that does not exist; give the file's own name"},
        // The keys of --methods, and blocked's block length.
        {{"data.txt", "--methods", "lanes:3"}, methods_keys_message},
        {{"data.txt", "--methods", "numpy,,tree"}, methods_keys_message},
        {{"data.txt", "--methods", "Numpy"}, methods_keys_message},
        {{"data.txt", "--methods", "lanes"}, methods_keys_message},
        {{"data.txt", "--methods", "tree:2"}, methods_keys_message},
        {{"data.txt", "--methods", "blocked:1"}, block_length_message},
        {{"data.txt", "--methods", "blocked:1073741825"}, block_length_message},
        {{"data.txt", "--methods", "blocked:"}, block_length_message},
        {{"data.txt", "--methods", "blocked:+8"}, block_length_message},
        {{"data.txt", "--methods", "blocked:8x"}, block_length_message},
        {{"data.txt", "--methods=blocked:64,numpy,blocked:32"}, "--methods names blocked with two block lengths"},
        {{"data.txt", "--methods", "blocked,blocked:64"}, "--methods names blocked with two block lengths"},
    };
    // A probability strictly between 0 and 1, as a fraction or a percentage.
    for (const char* confidence : {"0", "1", "-0.5", "1.5", "99", "0%", "100%", "150%", "%", "", "0.99%%", "abc",
                                   "nan", "inf", "1e-400", "0.99999999999999999"}) {
        usage.push_back({{"data.txt", "--confidence", confidence},
                         "--confidence needs a probability above 0 and below 1: 0.99, or 99%"});
    }
    ASSERT_EQ(symlink("nowhere/new.csv", dir.file("dangling.csv").c_str()), 0);
    ASSERT_EQ(symlink("new.svg", dir.file("dangling.svg").c_str()), 0);
    const file_state before = state_of(dir, "data.txt");
    expect_usage_errors(dir, usage);
    expect_unchanged(before, state_of(dir, "data.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.svg"));

    const child_result help = run_compare(dir, {"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: sumerr-compare [OPTION]... DATA_FILE\n"));
    const child_result version = run_compare(dir, {"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_TRUE(version.out.starts_with("sumerr-compare ") && version.out.ends_with("\n")) << version.out;

    // Options may stand before or after the file; "--" ends them.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"data.txt", "--csv", "out.csv"}, {"--csv=out.csv", "data.txt"},
          {"--csv", "out.csv", "--", "data.txt"}}) {
        std::filesystem::remove(dir.path() / "out.csv");
        const child_result r = run_compare(dir, args);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.csv"));
    }
}

// --term-by-term takes the plain path of every shortcut: the same table and
// CSV, byte for byte, as the program's own path, for the series in every
// format (the 16-bit formats past their runs' beginnings, binary64 past its
// plain prefix of 2^20 terms), data lists and --values lists read by the
// decimal conversion's two paths in every format, the sweep, and the same
// notes and failures.
TEST(CompareProgram, TermByTermGivesTheSameOutputs) {
    temp_folder dir;
    // (7 decades reach past 2^20 terms; fewer under the sanitizers, where
    // the plain 16-bit loops are slow.)
    const std::string decades = address_sanitizer_build ? "6" : "7";
    dir.write("h.dat", "Armonic\n" + decades + " F\n");
    dir.write("a.dat", "Alternating\n" + decades + " F\n");
    dir.write("list.dat", "list\n6 F\n1000 1 -1000 0.1 2*2.5e-3\n");
    dir.write("values.txt", "1e8\n1\n-1e8\n0.1\n");
    std::vector<std::vector<std::string>> runs;
    for (const char* format : {"binary16", "bfloat16", "binary32", "binary64"}) {
        for (const char* file : {"h.dat", "a.dat", "list.dat"}) runs.push_back({"--format", format, "--csv", "-", file});
        runs.push_back({"--format", format, "h.dat"});
    }
    // The methods shown only where asked, with SumK's K other than 3: the
    // 16-bit formats' series by runs (increasing magnitude backwards, Priest's
    // and SumK's forward; runs from 2^11 and 2^8 on), and a list in every format.
    dir.write("h5.dat", "Armonic\n5 F\n");
    dir.write("a5.dat", "Alternating\n5 F\n");
    for (const char* format : {"binary16", "bfloat16"}) {
        for (const char* file : {"h5.dat", "a5.dat"})
            runs.push_back({"--format", format, "--csv", "-", "--methods", "increasing,decreasing,priest,sumk5", "--sumk", "5", file});
    }
    for (const char* format : {"binary16", "bfloat16", "binary32", "binary64"})
        runs.push_back({"--format", format, "--methods", "all", "--sumk", "5", "list.dat"});
    // binary32's runs of equal terms begin at 2^24: 8 decades reach them
    // (the runs forms' own tests hold them term by term as well).
    dir.write("h8.dat", "Armonic\n8 F\n");
    if (!address_sanitizer_build) runs.push_back({"--csv", "-", "h8.dat"});
    // NaNs of both signs: which NaN an addition passes on may differ between
    // the two paths' compiled steps; no step between NaNs counts as a change.
    dir.write("nan.dat", "list\n4 F\n1 -nan nan nan\n");
    runs.push_back({"nan.dat"});
    runs.push_back({"--values", "values.txt", "--csv", "-"});
    runs.push_back({"--condition-sweep", "4", "--seed", "7", "--csv", "-"});
    // The methods summed only when asked for, over the 16-bit formats' runs
    // of terms (binary16's run of zeros too) and a list.
    for (const char* format : {"binary16", "bfloat16"}) runs.push_back({"--format", format, "--methods", "all", "--csv", "-", "a.dat"});
    runs.push_back({"--methods", "all", "list.dat"});
    // The readers' decimal conversion both ways (its one-operation path for
    // values exact in binary64, its exact comparisons for the rest: halfway
    // cases, subnormals, long digit strings), in every format, on --values
    // lists and data lists; and the wider sum's integer steps in binary64
    // against binary128's own addition over a long list.
    const std::string mixed = "0.1 65504 6.103515625e-5 1e-7 0.30000000000000004 -7.5 1d-3 2049 1.00048828125 "
                              "0.333333333333333314829616256247390992939472198486328125 12345.6789 3.00390625 "
                              "-2.98023223876953125e-8\n";
    std::string wide = "list\n3000 F\n";
    for (int i = 1; i <= 3000; ++i) {
        char v[40];
        std::snprintf(v, sizeof v, "%.17g\n", (i % 3 == 0 ? -1.0 : 1.0) / i);
        wide += v;
    }
    dir.write("mixed.txt", mixed);
    dir.write("mixed.dat", "list\n13 F\n" + mixed);
    dir.write("wide.dat", wide);
    for (const char* format : {"binary16", "bfloat16", "binary32", "binary64"}) {
        runs.push_back({"--format", format, "--values", "mixed.txt", "--csv", "-"});
        runs.push_back({"--format", format, "--csv", "-", "mixed.dat"});
    }
    runs.push_back({"--format", "binary64", "--csv", "-", "wide.dat"});
    // Notes on the data file (a decimal comma, more values than the count).
    dir.write("noted.dat", "list\n2 F\n1,5 2.5e-1 7\n");
    runs.push_back({"noted.dat"});
    for (const std::vector<std::string>& args : runs) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const child_result fast = run_compare(dir, args);
        std::vector<std::string> plain_args = args;
        plain_args.insert(plain_args.begin(), "--term-by-term");
        const child_result plain = run_compare(dir, plain_args);
        EXPECT_EQ(fast.exit_status, 0) << fast.err;
        EXPECT_EQ(plain.exit_status, fast.exit_status);
        EXPECT_EQ(plain.err, fast.err);
        EXPECT_GT(fast.out.size(), 100U);
        EXPECT_EQ(plain.out, fast.out);
    }
    // A value beyond the format's range (a halfway case to binary32's
    // overflow among them): the same failure, line and status both ways
    // (the traceback's addresses apart: the two paths' code differs).
    const auto before_traceback = [](const std::string& err) { return err.substr(0, err.find("\nImage ")); };
    dir.write("beyond.txt", "1 2 70000\n");
    dir.write("beyond16.dat", "list\n3 F\n1 2 70000\n");
    dir.write("beyond32.dat", "list\n2 F\n1 3.4028235677973366e38\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--format", "binary16", "--values", "beyond.txt"}, {"--format", "binary16", "beyond16.dat"}, {"beyond32.dat"}}) {
        SCOPED_TRACE(args.back());
        const child_result fast = run_compare(dir, args);
        std::vector<std::string> plain_args = args;
        plain_args.insert(plain_args.begin(), "--term-by-term");
        const child_result plain = run_compare(dir, plain_args);
        EXPECT_NE(fast.exit_status, 0);
        EXPECT_EQ(plain.exit_status, fast.exit_status);
        EXPECT_FALSE(fast.err.empty());
        EXPECT_EQ(before_traceback(plain.err), before_traceback(fast.err));
        EXPECT_EQ(plain.out, fast.out);
    }
}

TEST(CompareProgram, UnwritableOutputs) {
    temp_folder dir;
    dir.write("data.txt", "list\n2 F\n1 2\n");
    // On Linux /dev/full opens normally and fails each write with "No space left on device", so
    // the error arises only when the table is written out.
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    compare_child to_full;
    to_full.stdout_fd = full;
    const child_result r = run_compare(dir, {"data.txt"}, to_full);
    // The test opened this descriptor and closes it, but only once the child that writes to it has
    // ended.
    close(full);
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_EQ(r.err, "sumerr-compare: cannot write standard output: No space left on device\n");

    const child_result csv = run_compare(dir, {"data.txt", "--csv", "no/such/folder/out.csv"});
    EXPECT_EQ(csv.exit_status, 38);
    EXPECT_EQ(csv.err, "sumerr-compare: cannot write 'no/such/folder/out.csv': No such file or directory\n");
}

TEST(CompareProgram, CsvReadBack) {
    temp_folder dir;
    dir.write("data.txt", "Alternating\n3 F\n");
    const child_result r = run_compare(dir, {"data.txt", "--csv", "out.csv"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::string text = dir.read("out.csv");
    const std::vector<std::vector<std::string>> records = read_csv(text);
    ASSERT_EQ(records.size(), 4u);
    const std::vector<std::string> header = {
        "series", "decade", "terms", "exact", "condition_number", "sum_of_magnitudes", "ordinary_bound_ulps",
        "compensated_bound_ulps", "correction", "ordinary_last_change", "correction_last_change",
        "ordinary_value", "ordinary_ulps", "ordinary_relative", "compensated_value", "compensated_ulps",
        "compensated_relative", "kahan_value", "kahan_ulps", "kahan_relative", "neumaier_value", "neumaier_ulps",
        "neumaier_relative", "pairwise_value", "pairwise_ulps", "pairwise_relative", "sumk3_value", "sumk3_ulps",
        "sumk3_relative", "binary64_value", "binary64_ulps", "binary64_relative", "rounded_exact_value",
        "rounded_exact_ulps", "rounded_exact_relative", "ordinary_bound_any_n_ulps", "kahan_bound_first_order_ulps",
        "neumaier_bound_ulps", "pairwise_bound_ulps", "sumk3_bound_ulps", "binary64_bound_ulps", "pairwise_depth",
        "overflowed", "ordinary_running_bound_ulps", "ordinary_absorbed", "partial_sum", "term_rounding_ulps",
        "term_rounding_relative", "format"};
    EXPECT_EQ(records[0], header);
    for (std::size_t k = 1; k < records.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        const std::vector<std::string>& row = records[k];
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[0], "alternating");
        EXPECT_EQ(row[1], std::to_string(k));
        EXPECT_EQ(row[2], std::to_string(static_cast<long>(std::pow(10, k))));
        for (std::size_t f = 2; f + 1 < row.size(); ++f) {
            char* end = nullptr;
            std::strtod(row[f].c_str(), &end);
            EXPECT_TRUE(!row[f].empty() && *end == '\0') << header[f] << " = '" << row[f] << "'";
        }
        EXPECT_EQ(row.back(), "binary32");
        // Every value the table shows is the CSV's, rounded to the table's 9 digits.
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.9g", std::strtod(row[11].c_str(), nullptr));
        EXPECT_NE(r.out.find(std::string(" ") + shown + " "), std::string::npos) << row[11];
    }
    EXPECT_EQ(records[1][3], "0.64563493430614471435546875");
    EXPECT_EQ(records[1][8], "4.470348358154297e-08");  // the binary32 4.47034836e-08, exactly
    EXPECT_EQ(records[3][14], "0.6926474571228027");     // 0.692647457
}

// Which columns hold what, for the checks below.
bool is_value_column(const std::string& name) { return name == "correction" || name.ends_with("_value"); }
bool is_text_column(const std::string& name) {
    return name == "series" || name == "decade" || name == "format" || name == "exact" || name == "partial_sum";
}
bool is_count_column(const std::string& name) {
    return name == "terms" || name.ends_with("_last_change") || name == "pairwise_depth" || name == "overflowed" ||
           name == "ordinary_absorbed";
}

// A small script a user might write: every method's error in ulps worked out
// from its value and the exact sum as the CSV gives them, the value read as
// binary64 and the rest in exact rationals, rounded once; it must be the
// `_ulps` column read as binary64. The format comes from the `format`
// column. Prints each mismatch, then the count of errors checked.
const char* const ulps_checker = R"(
import csv, sys
from fractions import Fraction
formats = {"binary16": (11, -14), "bfloat16": (8, -126), "binary32": (24, -126), "binary64": (53, -1022)}
rows = list(csv.reader(open(sys.argv[1], newline="")))
head = rows[0]
checked = 0
for r in rows[1:]:
    f = dict(zip(head, r))
    p, e_min = formats[f["format"]]
    exact = Fraction(f["exact"])
    e = e_min
    if exact != 0:
        a = abs(exact)
        e = a.numerator.bit_length() - a.denominator.bit_length()
        if Fraction(2) ** e > a:
            e -= 1
        e = max(e, e_min)
    ulp = Fraction(2) ** (e - (p - 1))
    for key in [h[:-6] for h in head if h.endswith("_value")]:
        if f[key + "_value"] == "":
            continue  # not computed there
        value = float(f[key + "_value"])
        if value != value or value in (float("inf"), float("-inf")):
            continue
        want = float((Fraction(value) - exact) / ulp)
        if float(f[key + "_ulps"]) != want:
            print(f["terms"], key, f[key + "_ulps"], "against", repr(want))
        checked += 1
print("checked", checked)
)";

// Every number of the CSV reads back as binary64 to what it stands for, in
// the shortest text that does, in every format: values of the format (and
// nothing else), errors, relative errors, the condition number and the
// bounds, whatever their size; an error checks against its value exactly.
TEST(CompareProgram, CsvNumbersReadBackExactly) {
    struct csv_case {
        const char* name;
        std::string data;
        std::vector<std::string> args;
    };
    const csv_case cases[] = {
        {"errors of 10^67 ulps", "list\n4 F\n1e30 3e22 -1e30 -2.9e22\n", {}},
        {"a binary32 series", "Alternating\n3 F\n", {}},
        {"a binary16 series", "Armonic\n3 F\n", {"--format", "binary16"}},
        {"binary16 subnormals", "list\n4 F\n6e-8 1e-7 -3.1e-5 0.3\n", {"--format", "binary16"}},
        {"bfloat16 near its least", "list\n3 F\n1e-40 3e-39 -7.1\n", {"--format", "bfloat16"}},
        {"binary64 below 2^-1022", "list\n3 F\n1.3e-307 -1.2e-307 1e-320\n", {"--format", "binary64"}},
        {"binary64 tenths", "list\n3 F\n0.1 0.2 0.3\n", {"--format", "binary64"}},
        {"probabilistic bounds of a bfloat16 series", "Armonic\n4 F\n", {"--format", "bfloat16", "--confidence", "0.9"}},
        {"probabilistic bounds near binary64's least", "list\n3 F\n1.3e-307 -1.2e-307 1e-320\n",
         {"--format", "binary64", "--confidence", "99.9%"}},
    };
    const std::string python = program_on_path("python3");
    for (const csv_case& c : cases) {
        // The default columns, and every method's (those summed only where
        // asked come after the others).
        for (const bool every : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (every ? ", every method" : ""));
            temp_folder dir;
            dir.write("data.txt", c.data);
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"data.txt", "--csv", "out.csv"});
            if (every) args.insert(args.end(), {"--methods", "all"});
            const child_result r = run_compare(dir, args);
            ASSERT_EQ(r.exit_status, 0) << r.err;
            const auto records = read_csv(dir.read("out.csv"));
            ASSERT_GE(records.size(), 2u);
            const std::vector<std::string>& header = records[0];
            for (std::size_t k = 1; k < records.size(); ++k) {
                const std::vector<std::string>& row = records[k];
                ASSERT_EQ(row.size(), header.size());
                number_format format{};
                ASSERT_TRUE(format_named(row.back(), format)) << row.back();
                for (std::size_t f = 0; f < row.size(); ++f) {
                    const std::string& text = row[f];
                    if (is_text_column(header[f]) || is_count_column(header[f]) || text.empty()) continue;
                    SCOPED_TRACE(header[f] + " = " + text);
                    char* end = nullptr;
                    const double v = std::strtod(text.c_str(), &end);
                    ASSERT_EQ(*end, '\0');
                    if (!std::isfinite(v)) {
                        EXPECT_TRUE(text == "inf" || text == "-inf" || text == "nan");
                        continue;
                    }
                    if (is_value_column(header[f])) {
                        EXPECT_EQ(round_double_in(v, format), v) << "not a value of the format";
                    }
                    EXPECT_EQ(shorter_text_for(text, v), "") << "a shorter text would do";
                }
            }
            if (python.empty()) continue;
            dir.write("check.py", ulps_checker);
            child_setup check;
            check.args = {python, dir.file("check.py"), dir.file("out.csv")};
            const child_result checked = run_child(check);
            EXPECT_EQ(checked.exit_status, 0) << checked.err;
            // Every method's value checked where it has one: only iFastSum,
            // beyond its argument, leaves some rows without.
            std::size_t unsummed = 0;
            for (std::size_t k = 1; k < records.size(); ++k) {
                for (std::size_t f = 0; f < header.size(); ++f) {
                    if (!header[f].ends_with("_value") || !records[k][f].empty()) continue;
                    EXPECT_EQ(header[f], "ifastsum_value");
                    ++unsummed;
                }
            }
            const std::size_t methods = every ? method_count : method_count - methods_when_asked.size();
            EXPECT_EQ(checked.out, "checked " + std::to_string((records.size() - 1) * methods - unsummed) + "\n");
        }
    }
}

}  // namespace
