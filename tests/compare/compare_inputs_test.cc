// sumerr-compare's other inputs as a program: --generate writes a new list
// sumerr reads, never over a file; --values reads plain lists of numbers;
// hazard notes fire on a table of data files and stay quiet on clean ones;
// --csv - and --methods.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"

namespace {

child_result run_sumerr(const temp_folder& dir, const std::string& name) {
    child_setup setup;
    setup.args = {SUMERR_BINARY};
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.new_session = true;
    setup.stdin_text = name + "\n";
    setup.timeout_seconds = 120;
    child_result result = run_child(setup);
    EXPECT_FALSE(result.timed_out);
    return result;
}

// The condition number the table prints for a data list.
std::string condition_in(const std::string& table) {
    const std::size_t at = table.find("condition number ");
    if (at == std::string::npos) return "";
    const std::size_t start = at + 17;
    return table.substr(start, table.find('\n', start) - start);
}

TEST(CompareGenerate, WritesAListSumerrReads) {
    temp_folder dir;
    const child_result made = run_compare(dir, {"--generate", "1000", "--condition", "1e16", "--seed", "9", "ill.dat"});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    EXPECT_NE(made.out.find("wrote ill.dat: 1000 values"), std::string::npos) << made.out;
    const std::string bytes = dir.read("ill.dat");
    EXPECT_EQ(bytes.rfind("Ill-conditioned sum", 0), 0u);
    EXPECT_NE(bytes.find("\n1000 F\n"), std::string::npos);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    // The companion reads it as a data list, with no hazard, and finds the
    // condition number asked for within a factor of 10.
    const child_result compared = run_compare(dir, {"ill.dat"});
    ASSERT_EQ(compared.exit_status, 0) << compared.err;
    EXPECT_EQ(compared.err, "");
    const double condition = std::stod(condition_in(compared.out));
    EXPECT_GE(condition, 1e15);
    EXPECT_LE(condition, 1e17);
    // The same seed gives the same file.
    ASSERT_EQ(run_compare(dir, {"--seed=9", "--condition=1e16", "--generate=1000", "again.dat"}).exit_status, 0);
    EXPECT_EQ(dir.read("again.dat"), bytes);
    // sumerr reads it as any data list.
    const child_result sumerr = run_sumerr(dir, "ill.dat");
    EXPECT_EQ(sumerr.exit_status, 0) << sumerr.err;
    EXPECT_NE(dir.read("ill.dat").find("SUMA_exacta"), std::string::npos);
}

TEST(CompareGenerate, NeverReplacesAFile) {
    temp_folder dir;
    dir.write("taken.dat", "mine\n");
    chmod(dir.file("taken.dat").c_str(), 0640);
    symlink("nowhere", dir.file("dangling").c_str());
    for (const char* name : {"taken.dat", "dangling"}) {
        const child_result r = run_compare(dir, {"--generate", "10", "--condition", "100", name});
        EXPECT_EQ(r.exit_status, 2) << name;
        EXPECT_NE(r.err.find("never replaces"), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.read("taken.dat"), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    // A folder that cannot be written: status 38, nothing left.
    const child_result r = run_compare(dir, {"--generate", "10", "--condition", "100", "no/such/folder.dat"});
    EXPECT_EQ(r.exit_status, 38) << r.err;
}

TEST(CompareGenerate, CommandLine) {
    temp_folder dir;
    const std::vector<std::vector<std::string>> wrong = {
        {"--generate", "10", "new.dat"},                                      // no --condition
        {"--condition", "100", "new.dat"},                                    // no --generate
        {"--generate", "10", "--condition", "100"},                           // no file
        {"--generate", "0", "--condition", "100", "new.dat"},                 // no values
        {"--generate", "10", "--condition", "0.5", "new.dat"},                // below 1
        {"--generate", "10", "--condition", "1e39", "new.dat"},               // beyond 1e38
        {"--generate", "10", "--condition", "100", "--seed", "-1", "new.dat"},
        {"--generate", "10", "--condition", "100", "--csv", "a.csv", "new.dat"},
    };
    for (const auto& args : wrong) {
        const child_result r = run_compare(dir, args);
        EXPECT_EQ(r.exit_status, 2) << args[0] << " " << args[1] << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.dat")));
}

TEST(CompareValues, PlainListsOfNumbers) {
    temp_folder dir;
    // The same four values, 1e30 1 -1e30 0.5, written as scripts write them.
    struct list_case {
        const char* name;
        const char* text;
    } cases[] = {
        {"column", "1e30\n1\n-1e30\n0.5\n"},
        {"header and comments", "# made by a script\nvalue\n1e30 # big\n1\n\n-1e30\n0.5\n"},
        {"commas and tabs", "x,y\n1e30,1\n-1e30\t0.5\r\n"},
        {"spreadsheet", "\"a\" b\n1.0E+30, 1, -1.0E+30, 0.5"},
    };
    for (const list_case& c : cases) {
        dir.write("v.txt", c.text);
        const child_result r = run_compare(dir, {"--values", "v.txt"});
        ASSERT_EQ(r.exit_status, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find("4 values: exact sum 1.5,"), std::string::npos) << c.name << "\n" << r.out;
    }
    // Standard input.
    compare_child piped;
    piped.stdin_text = "1e30 1 -1e30 0.5\n";
    const child_result r = run_compare(dir, {"--values", "-"}, piped);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("4 values: exact sum 1.5,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(data file standard input)"), std::string::npos);
    // Rounded to binary32 as sumerr rounds a data value: 0.1 is 0.100000001.
    dir.write("tenth.txt", "0.1\n");
    EXPECT_NE(run_compare(dir, {"--values", "tenth.txt"}).out.find("exact sum 0.1000000014901161193847656"), std::string::npos);
}

TEST(CompareValues, ErrorsNameTheLineAndTheText) {
    temp_folder dir;
    struct error_case {
        const char* text;
        int status;
        const char* message;
    } cases[] = {
        {"1\n2\nthree\n", 59, "v.txt line 3: 'three' is not a number"},
        {"value\n1\n2,x\n", 59, "v.txt line 3: 'x' is not a number"},
        {"1 2\nname\n", 59, "v.txt line 2: 'name' is not a number"},  // a header only comes first
        {"1\n1e39\n", 64, "v.txt line 2: '1e39' is beyond the range of binary32"},
    };
    for (const error_case& c : cases) {
        dir.write("v.txt", c.text);
        const child_result r = run_compare(dir, {"--values", "v.txt"});
        EXPECT_EQ(r.exit_status, c.status) << c.text;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(run_compare(dir, {"--values", "missing.txt"}).exit_status, 29);
    // Never with a data file, and never an output over the list read.
    dir.write("v.txt", "1 2\n");
    EXPECT_EQ(run_compare(dir, {"--values", "v.txt", "data.dat"}).exit_status, 2);
    EXPECT_EQ(run_compare(dir, {"--values", "v.txt", "--csv", "v.txt"}).exit_status, 2);
    EXPECT_EQ(dir.read("v.txt"), "1 2\n");
}

TEST(CompareHazards, ANoteForEachHazard) {
    temp_folder dir;
    struct hazard_case {
        const char* name;
        const char* text;
        const char* note;  // "" for a clean file
    } cases[] = {
        {"after the flag", "Data\n3 F 1 2 3\n1 2 3\n", "line 2: '1 2 3' after the count and the trace flag is skipped"},
        {"decimal comma", "Data\n2 F\n1,5 2\n", "line 3: '1,5' is two values for sumerr"},
        {"fraction", "Data\n2 F\n1/3 1\n", "line 3: '1/3': the slash ends the list"},
        {"more values", "Data\n2 F\n1 2\n3 4\n", "line 4: the file holds 4 values, more than the count 2"},
        {"series words", "Harmonic series\n2 F\n1 2\n", "line 1: the title 'Harmonic series' reads like a series"},
        {"mixed case", "aRMonic\n2 F\n1 2\n", "line 1: the title 'aRMonic' reads like a series"},
        {"leading blank", " Armonic\n2 F\n1 2\n", "line 1: the title begins with a blank; sumerr reads a data list, not "
                                              "the harmonic series"},
        {"byte-order mark", "\xEF\xBB\xBF" "Alternating\n2 F\n1 2\n",
         "line 1: a UTF-8 byte-order mark stands before the title; sumerr reads a data list, not the alternating"},
        {"clean list", "Data list\n3 F\n1 2\n3\n", ""},
        {"clean with notes below", "Data list\n2,F\n1,,\n", ""},
        {"clean repeat and slash", "Data list\n4 F\n2*0.5 3 /\n", ""},
        {"clean series", "Armonic series\n3 F\n", ""},
        {"clean earlier results", "Data list\n1 F\n1\n\n\n   SUMA_EF       Corectie\n\n   1.000000  0.0\n", ""},
    };
    for (const hazard_case& c : cases) {
        dir.write("d.dat", c.text);
        const child_result r = run_compare(dir, {"d.dat"});
        EXPECT_EQ(r.exit_status, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find("sumerr-compare: "), std::string::npos) << c.name;  // the table all the same
        if (*c.note == '\0') {
            EXPECT_EQ(r.err, "") << c.name;
        } else {
            EXPECT_NE(r.err.find("sumerr-compare: note: d.dat " + std::string(c.note)), std::string::npos)
                << c.name << ": " << r.err;
        }
        EXPECT_EQ(dir.read("d.dat"), c.text) << c.name;
    }
}

// A list long enough to be read on two threads, whose values' text the notes
// skip: the notes after it name the same lines as for a short list.
TEST(CompareHazards, NotesAfterALongList) {
    temp_folder dir;
    const int lines = 10000;  // 8 values a line: 80000 values on lines 3 to 10002
    std::string text = "Data list\n79990 F\n";
    for (int i = 0; i < lines; ++i) text += "1.25 -2 3e-1 4 5 6 7 8\n";
    text += "1/3\n";
    dir.write("d.dat", text);
    const child_result r = run_compare(dir, {"d.dat"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err,
              "sumerr-compare: note: d.dat line 10003: '1/3': the slash ends the list for sumerr, which reads the "
              "number before it and takes every value not given as 0; write the quotient as a decimal number\n"
              "sumerr-compare: note: d.dat line 10001: the file holds 80001 values, more than the count 79990: sumerr "
              "reads the first 79990, up to line 10001; the rest is never read, and its results replace every line "
              "after line 10001\n");
}

TEST(CompareOutputs, CsvOnStandardOutputAndChosenMethods) {
    temp_folder dir;
    dir.write("d.dat", "Data list\n3 F\n1e30 1 -1e30\n");
    const child_result csv = run_compare(dir, {"--csv", "-", "d.dat"});
    ASSERT_EQ(csv.exit_status, 0) << csv.err;
    EXPECT_EQ(csv.out.rfind("series,", 0), 0u) << csv.out;  // the CSV alone
    EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
    const child_result some = run_compare(dir, {"--methods", "kahan,ordinary", "d.dat"});
    ASSERT_EQ(some.exit_status, 0) << some.err;
    EXPECT_NE(some.out.find("  Kahan "), std::string::npos);
    EXPECT_NE(some.out.find("  ordinary (SUMA_obisnuita) "), std::string::npos);
    EXPECT_EQ(some.out.find("  pairwise          "), std::string::npos);  // its method line
    EXPECT_EQ(some.out.find("  exact, rounded"), std::string::npos);
    for (const char* wrong : {"kahan,nope", "", "kahan,", "Kahan"}) {
        EXPECT_EQ(run_compare(dir, {"--methods", wrong, "d.dat"}).exit_status, 2) << wrong;
    }
}

}  // namespace
