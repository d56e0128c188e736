// --prefixes as a program, on real files: each prefix's row is what the
// program prints for the list cut there (a data file's list and --values, in
// every format), byte for byte on every number of the table and the CSV;
// where the rows are (both rules, at their edges); the CSV's shape; the
// plot's data and lines; the wrong command lines.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

// `n` values as a user writes them: magnitudes from 1e-3 to 10^top, either
// sign, 8 digits, and every 97th a large one, 3 10^(top + 2), that a later
// one cancels, so that the prefixes' errors and condition numbers differ.
std::vector<std::string> value_texts(std::size_t n, std::uint64_t seed, int top = 5) {
    std::mt19937_64 rng(seed);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < n; ++i) {
        char text[40];
        const double magnitude = (1.0 + static_cast<double>(rng() % 9000000) / 1000000.0) *
                                 std::pow(10.0, static_cast<int>(rng() % static_cast<unsigned>(top + 3)) - 3);
        const double large = 3 * std::pow(10.0, top + 2);
        const double v = i % 97 == 96 ? (i % 194 == 96 ? large : -large) : (rng() & 1 ? -magnitude : magnitude);
        std::snprintf(text, sizeof text, "%.7E", v);
        texts.push_back(text);
    }
    return texts;
}

// The first `k` of `texts` as a data file's list, or as the lines of a
// file of --values.
std::string data_list(const std::vector<std::string>& texts, std::size_t k) {
    std::string body = "list of values\n" + std::to_string(k) + " F\n";
    for (std::size_t i = 0; i < k; ++i) body += texts[i] + (i % 8 == 7 || i + 1 == k ? "\n" : " ");
    return k == 0 ? body + "\n" : body;
}
std::string values_lines(const std::vector<std::string>& texts, std::size_t k) {
    std::string body;
    for (std::size_t i = 0; i < k; ++i) body += texts[i] + "\n";
    return body;
}

// The table's blocks after its heading, one per row, each without its
// first line's title ("first 10 values: ", "all 1234 values: ", "10
// values: "): what the row's figures print.
std::vector<std::string> row_blocks(const std::string& table) {
    std::vector<std::string> blocks;
    for (std::size_t at = table.find("\n\n"); at != std::string::npos;) {
        const std::size_t start = at + 2;
        const std::size_t next = table.find("\n\n", start);
        std::string block = table.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (block.ends_with('\n')) block.pop_back();  // the table's last line end
        blocks.push_back(block.substr(block.find(": ") + 2));
        at = next;
    }
    return blocks;
}

struct list_input {
    const char* name;
    bool values_file;  // --values, else a data file's list
    std::vector<std::string> options;  // --format, --term-by-term
    int top = 5;  // the values' magnitudes: within binary16's range for 2
};

struct run_output {
    std::string table;
    std::vector<std::vector<std::string>> csv;
};

run_output run_on(const temp_folder& dir, const list_input& input, const std::string& body,
                  const std::vector<std::string>& extra) {
    const std::string file = input.values_file ? "values.txt" : "list.dat";
    dir.write(file, body);
    std::vector<std::string> args = input.options;
    if (input.values_file) args.push_back("--values");
    args.push_back(file);
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("--csv");
    args.push_back("rows.csv");
    const child_result r = run_compare(dir, args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return {r.out, read_csv(dir.read("rows.csv"))};
}

// The strong property: for each prefix row of the list, the program run on
// the list cut there prints the same figures, every number of its table's
// block and every field of its CSV record, byte for byte; the CSV has the
// same header with or without --prefixes, a record per prefix, the decade
// column empty.
TEST(CompareListPrefixes, EachRowIsWhatTheCutListPrints) {
    const list_input inputs[] = {
        {"a data file's list in binary32", false, {}},
        {"--values in binary32", true, {}},
        {"a data file's list in binary16", false, {"--format", "binary16"}, 2},
        {"--values in bfloat16", true, {"--format", "bfloat16"}},
        {"--values in binary64", true, {"--format", "binary64"}},
        {"a data file's list by the plain path", false, {"--term-by-term"}},
        {"a data file's list with probabilistic bounds", false, {"--confidence", "0.99"}},
        {"--values with every method, the orders summed when asked for too", true, {"--methods", "all"}},
        {"a data file's list in binary16 with every method", false, {"--format", "binary16", "--methods", "all"}, 2},
        {"--values in binary64 with every method, SumK with K = 6, a seed of its own", true,
         {"--format", "binary64", "--methods", "all", "--sumk", "6", "--seed", "12"}},
        {"a data file's list in bfloat16 with every method by the plain path", false,
         {"--format", "bfloat16", "--methods", "all", "--term-by-term"}},
        // (One trial: a prefix's trials are the cut list's in trials_program_test.cc.)
        {"--values rounded stochastically, every method", true,
         {"--rounding", "stochastic", "--trials", "1", "--methods", "all"}},
        {"a data file's list in bfloat16 rounded up, every method", false,
         {"--format", "bfloat16", "--rounding", "up", "--methods", "all"}},
    };
    temp_folder dir;
    for (const list_input& input : inputs) {
        for (const std::vector<std::string>& asked : {std::vector<std::string>{"--prefixes"}, {"--prefixes", "7"}}) {
            SCOPED_TRACE(std::string(input.name) + ", " + asked.back());
            const std::vector<std::string> texts = value_texts(1234, 20270103, input.top);
            const auto body = [&](std::size_t k) { return input.values_file ? values_lines(texts, k) : data_list(texts, k); };
            const run_output whole = run_on(dir, input, body(texts.size()), asked);
            const std::vector<std::string> blocks = row_blocks(whole.table);
            ASSERT_EQ(whole.csv.size(), blocks.size() + 1);
            ASSERT_GE(whole.csv[0].size(), 3u);
            ASSERT_EQ(whole.csv[0][2], "terms");
            for (std::size_t j = 1; j < whole.csv.size(); ++j) {
                const std::string& count = whole.csv[j][2];
                SCOPED_TRACE("the first " + count + " values");
                EXPECT_EQ(whole.csv[j][1], "");  // no decade: a list's row
                const run_output cut = run_on(dir, input, body(std::stoul(count)), {});
                ASSERT_EQ(cut.csv.size(), 2u);
                EXPECT_EQ(cut.csv[0], whole.csv[0]);
                EXPECT_EQ(cut.csv[1], whole.csv[j]);
                const std::vector<std::string> cut_blocks = row_blocks(cut.table);
                ASSERT_EQ(cut_blocks.size(), 1u);
                EXPECT_EQ(cut_blocks[0], blocks[j - 1]);
            }
        }
    }
}

// A binary32 list with an infinity and then a NaN: the prefixes before the
// infinity have their exact sums and bounds, the later ones sumerr's
// sequential sum, inf or nan, as the list cut there has.
TEST(CompareListPrefixes, InfinityAndNaNFromSomePrefixOn) {
    std::vector<std::string> texts = value_texts(40, 7);
    texts[14] = "inf";
    texts[29] = "nan";
    temp_folder dir;
    const list_input input{"a data file's list", false, {}};
    const run_output whole = run_on(dir, input, data_list(texts, texts.size()), {"--prefixes", "8"});
    ASSERT_EQ(whole.csv.size(), 9u);
    for (std::size_t j = 1; j < whole.csv.size(); ++j) {
        SCOPED_TRACE(whole.csv[j][2]);
        const run_output cut = run_on(dir, input, data_list(texts, std::stoul(whole.csv[j][2])), {});
        ASSERT_EQ(cut.csv.size(), 2u);
        EXPECT_EQ(cut.csv[1], whole.csv[j]);
    }
    // Rows at 5, 10, ..., 40: value 15 is the infinity, value 30 the NaN.
    EXPECT_NE(whole.csv[2][3].find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(whole.csv[3][3], "inf");
    EXPECT_EQ(whole.csv[5][3], "inf");
    EXPECT_EQ(whole.csv[6][3], "nan");
    EXPECT_EQ(whole.csv[8][3], "nan");
}

// Where the rows are: the counts of the CSV's records, and the line under the
// heading that says so, at the edges of both rules.
TEST(CompareListPrefixes, WhereTheRowsAre) {
    const struct {
        std::size_t count;
        std::vector<std::string> asked;
        std::vector<std::string> rows;
        const char* where;
    } cases[] = {
        {0, {"--prefixes"}, {"0"}, "a row for the first 10, 100, ... values and for all 0"},
        {1, {"--prefixes"}, {"1"}, "a row for the first 10, 100, ... values and for all 1"},
        {1, {"--prefixes", "1"}, {"1"}, "a row at each of 1 evenly spaced counts, floor(1 j / 1) values for j = 1 .. 1"},
        {9, {"--prefixes"}, {"9"}, "a row for the first 10, 100, ... values and for all 9"},
        {10, {"--prefixes"}, {"10"}, "a row for the first 10, 100, ... values and for all 10"},
        {11, {"--prefixes"}, {"10", "11"}, "a row for the first 10, 100, ... values and for all 11"},
        {101, {"--prefixes"}, {"10", "100", "101"}, "a row for the first 10, 100, ... values and for all 101"},
        {1001, {"--prefixes=4"}, {"250", "500", "750", "1001"},
         "a row at each of 4 evenly spaced counts, floor(1001 j / 4) values for j = 1 .. 4"},
        {10, {"--prefixes", "10"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         "a row at each of 10 evenly spaced counts, floor(10 j / 10) values for j = 1 .. 10"},
        {10, {"--prefixes", "3"}, {"3", "6", "10"},
         "a row at each of 3 evenly spaced counts, floor(10 j / 3) values for j = 1 .. 3"},
    };
    const std::vector<std::string> texts = value_texts(1001, 11);
    temp_folder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " values, " + c.asked.back());
        const run_output r = run_on(dir, {"a data file's list", false, {}}, data_list(texts, c.count), c.asked);
        std::vector<std::string> rows;
        for (std::size_t j = 1; j < r.csv.size(); ++j) rows.push_back(r.csv[j][2]);
        EXPECT_EQ(rows, c.rows);
        const std::string heading = "sumerr-compare: data list, " + std::to_string(c.count) +
                                    (c.count == 1 ? " value" : " values") + " (data file list.dat)\n  prefixes        " +
                                    c.where + ";\n                  each row is the list cut there, its every figure its own\n";
        EXPECT_EQ(r.table.substr(0, heading.size()), heading);
        // The last row is the whole list's, the others its first values.
        EXPECT_NE(r.table.find("\nall " + std::to_string(c.count) + (c.count == 1 ? " value: " : " values: ")),
                  std::string::npos);
        if (rows.size() > 1) {
            EXPECT_NE(r.table.find("\nfirst " + rows[0] + (rows[0] == "1" ? " value: " : " values: ")), std::string::npos);
        }
    }
}

// The plot is fed a record per prefix and draws lines against the number of
// values, not the bars of a list.
TEST(CompareListPrefixes, PlotOfThePrefixes) {
    temp_folder dir;
    std::filesystem::create_directories(dir.path() / "bin");
    dir.write("bin/gnuplot",
              "#!/bin/sh\n"
              "cat > script.gp\n"
              "data=$(sed -n \"s/^plot '\\([^']*\\)'.*/\\1/p\" script.gp | head -n 1)\n"
              "if [ -f \"$data\" ]; then cp \"$data\" data-seen.csv; fi\n"
              "printf picture\n");
    std::filesystem::permissions(dir.path() / "bin/gnuplot", std::filesystem::perms::owner_all);
    compare_child child;
    child.env = {"PATH=" + dir.file("bin") + ":/usr/bin:/bin"};
    dir.write("list.dat", data_list(value_texts(250, 5), 250));
    for (const char* points : {"", "100"}) {
        SCOPED_TRACE(points);
        std::vector<std::string> args{"list.dat", "--prefixes", "--plot", "p.svg", "--csv", "rows.csv"};
        if (*points != '\0') args.insert(args.begin() + 2, points);
        const child_result r = run_compare(dir, args, child);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(dir.read("data-seen.csv"), dir.read("rows.csv"));
        const std::string script = dir.read("script.gp");
        EXPECT_EQ(script.find("boxxyerror"), std::string::npos);
        EXPECT_NE(script.find("using \"terms\":\"ordinary_ulps\""), std::string::npos);
        EXPECT_NE(script.find("set xlabel 'number of values'"), std::string::npos);
        EXPECT_NE(script.find("prefixes of a data list of 250 values"), std::string::npos);
        // Evenly spaced prefixes on a linear axis to the count, a point on
        // one prefix in five of 100; the powers of ten on a logarithmic one.
        EXPECT_EQ(script.find("set logscale x") == std::string::npos, *points != '\0');
        EXPECT_EQ(script.find("set xrange [0:250]") != std::string::npos, *points != '\0');
        EXPECT_EQ(script.find(" pi 5") != std::string::npos, *points != '\0');
    }
}

// Wrong command lines: status 2, a line saying why, nothing on standard
// output; those the count decides, once the file shows it.
TEST(CompareListPrefixes, WrongCommandLines) {
    temp_folder dir;
    dir.write("list.dat", data_list(value_texts(12, 3), 12));
    dir.write("values.txt", values_lines(value_texts(5, 3), 5));
    dir.write("harmonic.dat", "Armonic\n3 F\n");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--prefixes", "13", "list.dat"},
         "--prefixes 13 asks for more prefixes than the data file 'list.dat' has values (12)"},
        {{"--values", "values.txt", "--prefixes", "6"}, "--prefixes 6 asks for more prefixes than values.txt has values (5)"},
        {{"--prefixes", "0", "list.dat"}, "--prefixes N needs a count of evenly spaced prefixes N from 1 to 1000"},
        {{"--prefixes", "1001", "list.dat"}, "--prefixes N needs a count of evenly spaced prefixes N from 1 to 1000"},
        {{"--prefixes=", "list.dat"}, "--prefixes N needs a count of evenly spaced prefixes N from 1 to 1000"},
        {{"--prefixes=2x", "list.dat"}, "--prefixes N needs a count of evenly spaced prefixes N from 1 to 1000"},
        {{"--prefixes", "--prefixes", "3", "list.dat"}, "--prefixes is given twice"},
        {{"--prefixes", "harmonic.dat"},
         "--prefixes belongs to a list: the data file 'harmonic.dat' asks for the harmonic series 1/i, whose rows are "
         "its prefixes at 10, 100, ... terms already"},
        {{"--prefixes", "--decades", "4", "harmonic.dat"},
         "--prefixes belongs to a list, --decades and --until-it-stops to a series: not both"},
        {{"--prefixes", "--condition-sweep", "2"},
         "--prefixes belongs to a list, a data file's or that of --values: no --generate or --condition-sweep"},
        {{"--prefixes", "--generate", "10", "--condition", "10", "new.dat"},
         "--prefixes belongs to a list, a data file's or that of --values: no --generate or --condition-sweep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        expect_usage_error(dir, c.args, c.says);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.dat"));
    // A count after --prefixes is N only when it is all digits: a file's name stays a name.
    dir.write("7.dat", data_list(value_texts(12, 3), 12));
    const child_result named = run_compare(dir, {"--prefixes", "7.dat"});
    EXPECT_EQ(named.exit_status, 0) << named.err;
}

}  // namespace
