// sumerr-compare's --decades and --until-it-stops on real data files: the
// rows to 10^9 the very rows of a data file's own count, the rows beyond
// (every method by runs in the 16-bit formats; in binary32 the exact sum by
// runs, the ordinary sum and the reference, a note for every other method;
// a row without the exact sum, as binary64's, against the series' value), where
// the ordinary sum stops against numpy's float16 and float32 sums, the
// series' value against Python's decimal, the CSV's empty fields read back,
// the usage errors.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/output/csv.h"
#include "compare/output/plot_script.h"
#include "compare/output/table.h"
#include "compare/rows/series_decades.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

struct series_case {
    const char* format;
    const char* title;  // of the data file: the series
};

// Every format's series to 10^9 by the data file's count of 9 and by
// --decades from a file of another count: the same table and CSV, byte for
// byte.
TEST(CompareDecades, NineDecadesEitherWay) {
    const series_case cases[] = {
        {"binary16", "Armonic"}, {"binary16", "Alt"}, {"bfloat16", "Armonic"}, {"bfloat16", "Alt"},
        {"binary32", "Armonic"}, {"binary32", "Alt"}, {"binary64", "Armonic"}, {"binary64", "Alt"},
    };
    for (const series_case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.title);
        temp_folder dir;
        dir.write("s.dat", std::string(c.title) + "\n9 F\n");
        const child_result by_file = run_compare(dir, {"--format", c.format, "s.dat", "--csv", "file.csv"});
        ASSERT_EQ(by_file.exit_status, 0) << by_file.err;
        dir.write("s.dat", std::string(c.title) + "\n2 F\n");
        const child_result asked = run_compare(dir, {"--format", c.format, "--decades", "9", "s.dat", "--csv", "asked.csv"});
        ASSERT_EQ(asked.exit_status, 0) << asked.err;
        EXPECT_EQ(asked.out, by_file.out);
        EXPECT_EQ(dir.read("asked.csv"), dir.read("file.csv"));
    }
}

// The records of a CSV text, the header first.
std::vector<std::vector<std::string>> records_of(const temp_folder& dir, const std::string& name) {
    return read_csv(dir.read(name));
}

// Beyond 10^9: rows 1 .. 9 as a 9-decade file gives them (the heading
// apart), then the rows past it; with --until-it-stops a last line and a
// last record.
TEST(CompareDecades, RowsBeyondTheNinthKeepTheFirstNine) {
    const series_case cases[] = {
        {"binary16", "Armonic"}, {"bfloat16", "Alt"}, {"binary32", "Armonic"}, {"binary32", "Alt"},
    };
    for (const series_case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.title);
        temp_folder dir;
        dir.write("s.dat", std::string(c.title) + "\n9 F\n");
        const child_result nine = run_compare(dir, {"--format", c.format, "s.dat", "--csv", "nine.csv"});
        ASSERT_EQ(nine.exit_status, 0) << nine.err;
        const child_result more =
            run_compare(dir, {"--format", c.format, "s.dat", "--decades", "11", "--until-it-stops", "--csv", "more.csv"});
        ASSERT_EQ(more.exit_status, 0) << more.err;
        std::string expected = nine.out;
        expected.replace(expected.find(", 9 decades"), 11, ", 11 decades");
        EXPECT_EQ(more.out.substr(0, expected.size()), expected);
        EXPECT_EQ(more.out.substr(expected.size(), 14), "\n10^10 terms: ");
        const auto nine_records = records_of(dir, "nine.csv");
        const auto more_records = records_of(dir, "more.csv");
        ASSERT_EQ(nine_records.size(), 10u);
        ASSERT_EQ(more_records.size(), 13u);  // the header, 11 rows, where it stops
        for (std::size_t k = 0; k < nine_records.size(); ++k) EXPECT_EQ(more_records[k], nine_records[k]) << k;
        EXPECT_EQ(more_records[12][column_of(more_records[0], "decade")], "stop");
    }
}

// The series' value H_n or A_n to 25 digits by Python's decimal (60 digits:
// the Euler-Maclaurin sum to 1/n^8, its remainder below 10^-80 here).
const char* series_value_peer = R"PY(
import sys
from decimal import Decimal, getcontext
getcontext().prec = 60
gamma = Decimal("0.577215664901532860606512090082402431042159335939923598805767")
def H(n):
    n = Decimal(n)
    return n.ln() + gamma + 1 / (2 * n) - 1 / (12 * n**2) + 1 / (120 * n**4) - 1 / (252 * n**6) + 1 / (240 * n**8)
n = int(sys.argv[2])
v = H(n) if sys.argv[1] == "harmonic" else H(n) - H(n // 2)
print(format(v, ".25g"))
)PY";

// binary32 past 10^9: the exact sum and its rounding (by runs), the
// ordinary sum (stopped long before), the series' value; every other method
// a note in the table and empty fields in the CSV.
TEST(CompareDecades, Binary32BeyondTheNinthDecade) {
    struct beyond_case {
        const char* title;
        const char* series;
        const char* stop_line;
        const char* ordinary;
        std::int64_t last_change;
    };
    const beyond_case cases[] = {
        {"Armonic", "harmonic",
         "ordinary sum stops            after term 2097151 at 15.4036827: every term from 2097152 on leaves it "
         "unchanged\n",
         "15.403682708740234", 2097151},
        {"Alt", "alternating",
         "ordinary sum stops            after term 33554431 at 0.693137527: every term from 33554432 on leaves it "
         "unchanged\n",
         "0.693137526512146", 33554431},
    };
    for (const beyond_case& c : cases) {
        SCOPED_TRACE(c.series);
        temp_folder dir;
        dir.write("s.dat", std::string(c.title) + "\n1 F\n");
        const child_result r = run_compare(dir, {"s.dat", "--decades", "11", "--until-it-stops", "--csv", "out.csv"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("sumerr-compare: " + std::string(c.series)), std::string::npos);
        EXPECT_NE(r.out.find(", 11 decades (data file s.dat)\n"), std::string::npos);
        EXPECT_EQ(r.out.find("not formed"), std::string::npos);
        EXPECT_EQ(r.out.find("overflowed"), std::string::npos);
        EXPECT_NE(r.out.find("\n10^10 terms: exact sum "), std::string::npos);
        EXPECT_NE(r.out.find("\n10^11 terms: exact sum "), std::string::npos);
        // A note for every method but the ordinary sum and the reference,
        // its time from the row's count.
        for (const char* label : {"compensated (SUMA_EF)      ", "Kahan                      ",
                                  "pairwise                   ", "binary64, rounded          ",
                                  "correction (Corectie)      "}) {
            EXPECT_NE(r.out.find("  " + std::string(label) + " not computed beyond 10^9: about 2.1 min by term loop\n"),
                      std::string::npos)
                << label;
            EXPECT_NE(r.out.find("  " + std::string(label) + " not computed beyond 10^9: about 21 min by term loop\n"),
                      std::string::npos)
                << label;
        }
        EXPECT_EQ(r.out.find("exact, rounded (reference)  not computed"), std::string::npos);
        EXPECT_TRUE(r.out.ends_with(std::string("\n") + c.stop_line)) << r.out.substr(r.out.size() - 200);

        const auto records = records_of(dir, "out.csv");
        ASSERT_EQ(records.size(), 13u);
        const std::vector<std::string>& header = records[0];
        for (std::size_t k = 10; k <= 11; ++k) {
            SCOPED_TRACE(k);
            const std::vector<std::string>& row = records[k];
            ASSERT_EQ(row.size(), header.size());
            const std::string terms = k == 10 ? "10000000000" : "100000000000";
            EXPECT_EQ(row[column_of(header, "terms")], terms);
            EXPECT_NE(row[column_of(header, "exact")], "");
            EXPECT_EQ(row[column_of(header, "ordinary_value")], c.ordinary);
            EXPECT_EQ(row[column_of(header, "ordinary_last_change")], std::to_string(c.last_change));
            EXPECT_EQ(row[column_of(header, "ordinary_absorbed")], std::to_string(std::stoll(terms) - c.last_change));
            for (const char* filled : {"ordinary_ulps", "rounded_exact_value", "rounded_exact_ulps", "condition_number",
                                       "sum_of_magnitudes", "term_rounding_ulps", "ordinary_running_bound_ulps"})
                EXPECT_NE(row[column_of(header, filled)], "") << filled;
            for (const char* key : {"compensated", "kahan", "neumaier", "pairwise", "sumk3", "binary64"}) {
                for (const char* part : {"_value", "_ulps", "_relative"})
                    EXPECT_EQ(row[column_of(header, std::string(key) + part)], "") << key << part;
            }
            for (const char* empty : {"kahan_bound_first_order_ulps", "compensated_bound_ulps", "pairwise_bound_ulps",
                                      "correction", "correction_last_change", "pairwise_depth"})
                EXPECT_EQ(row[column_of(header, empty)], "") << empty;
            EXPECT_EQ(row[column_of(header, "partial_sum")] + "\n", python_out(dir, series_value_peer, {c.series, terms}));
            EXPECT_EQ(row.back(), "binary32");
        }
        const std::vector<std::string>& stop = records[12];
        EXPECT_EQ(stop[column_of(header, "series")], c.series);
        EXPECT_EQ(stop[column_of(header, "decade")], "stop");
        EXPECT_EQ(stop[column_of(header, "terms")], std::to_string(c.last_change));
        EXPECT_EQ(stop[column_of(header, "ordinary_value")], c.ordinary);
        EXPECT_EQ(stop[column_of(header, "ordinary_ulps")], "");
        EXPECT_EQ(stop.back(), "binary32");
    }
}

// Where the ordinary sum stops, against numpy's own sequential sum
// (add.accumulate) of the same terms, 1 / F(i), in float16 and float32.
const char* stop_peer = R"PY(
import sys
import numpy as np
dtype = {"binary16": np.float16, "binary32": np.float32}[sys.argv[1]]
alternating = sys.argv[2] == "alternating"
n = int(sys.argv[3])
i = np.arange(1, n + 1, dtype=np.float64)
terms = dtype(1) / i.astype(dtype)
if alternating:
    terms[1::2] = -terms[1::2]
sums = np.add.accumulate(terms, dtype=dtype)
changed = np.nonzero(sums[1:] != sums[:-1])[0]
last = int(changed[-1]) + 2
print(last, repr(float(sums[-1])))
)PY";

TEST(CompareDecades, WhereTheOrdinarySumStops) {
    std::string why;
    if (python_with_numpy(why).empty()) GTEST_SKIP() << why;
    struct stop_case {
        const char* format;
        const char* title;
        const char* series;
        std::int64_t reach;  // where numpy's sum has long stopped
    };
    const stop_case cases[] = {
        {"binary16", "Armonic", "harmonic", 60000},
        {"binary16", "Alt", "alternating", 60000},
        {"binary32", "Armonic", "harmonic", 4000000},
        {"binary32", "Alt", "alternating", 40000000},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.series);
        temp_folder dir;
        dir.write("s.dat", std::string(c.title) + "\n1 F\n");
        const child_result r =
            run_compare(dir, {"--format", c.format, "s.dat", "--until-it-stops", "--decades", "15", "--csv", "-"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        const auto records = read_csv(r.out);
        ASSERT_EQ(records.size(), 17u);
        const std::vector<std::string>& header = records[0];
        const std::vector<std::string>& stop = records[16];
        const std::string peer = python_out(dir, stop_peer, {c.format, c.series, std::to_string(c.reach)});
        const std::string last = peer.substr(0, peer.find(' '));
        EXPECT_EQ(stop[column_of(header, "ordinary_last_change")], last);
        EXPECT_EQ(std::stod(stop[column_of(header, "ordinary_value")]), std::stod(peer.substr(peer.find(' ') + 1)));
        // Every row from there on holds the stopped sum and its last change.
        for (std::size_t k = 10; k <= 15; ++k) {
            EXPECT_EQ(records[k][column_of(header, "ordinary_value")], stop[column_of(header, "ordinary_value")]) << k;
            EXPECT_EQ(records[k][column_of(header, "ordinary_last_change")], last) << k;
        }
    }
}

// The 16-bit formats to 10^15: every method computed (their runs), the
// published stopping points.
TEST(CompareDecades, SixteenBitFormatsEveryMethodTo15Decades) {
    struct wide_case {
        const char* format;
        const char* stop_line;
    };
    const wide_case cases[] = {
        {"binary16", "ordinary sum stops            after term 512 at 7.0859: every term from 513 on leaves it unchanged\n"},
        {"bfloat16", "ordinary sum stops            after term 64 at 5.062: every term from 65 on leaves it unchanged\n"},
    };
    for (const wide_case& c : cases) {
        SCOPED_TRACE(c.format);
        temp_folder dir;
        dir.write("s.dat", "Armonic\n1 F\n");
        const child_result r =
            run_compare(dir, {"--format", c.format, "s.dat", "--decades", "15", "--until-it-stops", "--csv", "out.csv"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out.find("not computed"), std::string::npos);
        EXPECT_NE(r.out.find("\n10^15 terms: exact sum "), std::string::npos);
        EXPECT_TRUE(r.out.ends_with(c.stop_line)) << r.out.substr(r.out.size() - 200);
        const auto records = records_of(dir, "out.csv");
        ASSERT_EQ(records.size(), 17u);
        for (std::size_t f = 0; f < records[15].size(); ++f)
            EXPECT_NE(records[15][f], "") << records[0][f];
    }
    // The stored stop of bfloat16, 5.0625, in the CSV's shortest text.
    temp_folder dir;
    dir.write("s.dat", "Armonic\n1 F\n");
    const child_result r = run_compare(dir, {"--format", "bfloat16", "s.dat", "--until-it-stops", "--csv", "-"});
    const auto records = read_csv(r.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2][column_of(records[0], "ordinary_value")], "5.0625");
}

// The command-line errors: status 2, the line on standard error, nothing
// written or read.
TEST(CompareDecades, UsageErrors) {
    struct usage_case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string belongs =
        "--decades and --until-it-stops belong to a series' data file: no --values, --generate or --condition-sweep";
    const usage_case cases[] = {
        {{"--decades", "0", "s.dat"}, "--decades needs a count of decades N from 1 to 15"},
        {{"--decades", "16", "s.dat"}, "--decades needs a count of decades N from 1 to 15"},
        {{"--decades", "1e3", "s.dat"}, "--decades needs a count of decades N from 1 to 15"},
        {{"--decades=3", "--decades", "4", "s.dat"}, "--decades is given twice"},
        {{"--decades"}, "--decades needs a value"},
        {{"--decades", "3", "--values", "v.txt"}, belongs},
        {{"--until-it-stops", "--values", "v.txt"}, belongs},
        {{"--decades", "3", "--condition-sweep", "2"}, belongs},
        {{"--until-it-stops", "--generate", "10", "--condition", "10", "new.dat"}, belongs},
        {{"--term-by-term", "--decades", "10", "s.dat"},
         "--term-by-term takes at most 9 decades (a term loop to 10^10 takes minutes, to 10^15 months)"},
        {{"--term-by-term", "--until-it-stops", "s.dat"},
         "--until-it-stops rests on the argument that every later term is absorbed, which no term loop shows: no "
         "--term-by-term with it"},
        {{"--decades", "3", "list.dat"},
         "--decades and --until-it-stops belong to a series: the data file 'list.dat' holds a list of values"},
        {{"--until-it-stops", "list.dat"},
         "--decades and --until-it-stops belong to a series: the data file 'list.dat' holds a list of values"},
    };
    for (const usage_case& c : cases) {
        SCOPED_TRACE(c.message);
        temp_folder dir;
        dir.write("s.dat", "Armonic\n2 F\n");
        dir.write("list.dat", "list\n2 F\n1 2\n");
        dir.write("v.txt", "1 2\n");
        expect_usage_error(dir, c.args, c.message);
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.dat")));
    }
}

// The harmonic series in binary32 to 10^decades as the program makes it, and
// every method shown.
comparison binary32_harmonic(std::int32_t decades) {
    comparison c;
    c.mode = run_mode::harmonic;
    c.format = number_format::fp32;
    c.n = 1;
    c.decades_asked = decades;
    c.rows = series_decades(number_format::fp32, decades, false, {}, evaluation::shortcuts);
    return c;
}
std::array<bool, method_count> every_method_shown() {
    std::array<bool, method_count> shown{};
    shown.fill(true);
    return shown;
}

// The plot's terms axis to 10^15 and the mark of where the ordinary sum
// stops; no point where a method is not computed (its fields are empty:
// gnuplot skips them).
TEST(CompareDecades, PlotAxisTo15Decades) {
    comparison c = binary32_harmonic(15);
    c.stop = ordinary_stop_in(number_format::fp32, false);
    output_options o;
    o.plot_file = "p.svg";
    o.plot = plot_format::svg;
    const std::string script = plot_script(c, o, "/tmp/p.csv");
    EXPECT_NE(script.find("set xrange [3.16228:3.16228e+15]\n"), std::string::npos);
    EXPECT_NE(script.find("set arrow 2 from 2097151, graph 0 to 2097151, graph 1 nohead"), std::string::npos);
    EXPECT_NE(script.find("set label 4 \"ordinary sum stops after term 2097151\" at 2097151, graph 0.85 "),
              std::string::npos);
    // binary32's exact sum is formed to 10^15: no mark of errors against H_n.
    EXPECT_EQ(script.find("set label 5 "), std::string::npos);
    // The notes' times, in the largest unit each reaches.
    const std::string table = comparison_table(c, every_method_shown());
    for (const char* time : {"about 21 min", "about 3.5 h", "about 1.5 days", "about 15 days", "about 147 days"})
        EXPECT_NE(table.find(std::string("  Kahan                       not computed beyond 10^9: ") + time +
                             " by term loop\n"),
                  std::string::npos)
            << time;
    // The CSV the plot reads has no stop record.
    const std::string csv = comparison_csv(c, false);
    EXPECT_EQ(csv.find(",stop,"), std::string::npos);
    EXPECT_NE(comparison_csv(c).find("harmonic,stop,2097151,"), std::string::npos);
}

// The data file is read as sumerr reads it whatever --decades asks: its
// count keeps sumerr's limit of 9 and its failures, the same report.
TEST(CompareDecades, DataFileCountKeepsItsFailures) {
    for (const char* count : {"10", "2147483647", "x"}) {
        SCOPED_TRACE(count);
        temp_folder dir;
        dir.write("s.dat", std::string("Armonic\n") + count + " F\n");
        const child_result plain = run_compare(dir, {"s.dat"});
        const child_result asked = run_compare(dir, {"s.dat", "--decades", "5", "--until-it-stops"});
        EXPECT_NE(plain.exit_status, 0);
        EXPECT_EQ(asked.exit_status, plain.exit_status);
        EXPECT_EQ(asked.out, plain.out);
        EXPECT_EQ(asked.err.substr(0, asked.err.find("Image")), plain.err.substr(0, plain.err.find("Image")));
    }
}

// A sum that never stops (a rounding mode toward infinity, to come): the
// table's line and the CSV's record say so, its term and value empty.
TEST(CompareDecades, NeverStopsHasItsRow) {
    comparison c;
    c.mode = run_mode::alternating;
    c.format = number_format::fp16;
    c.rows = series_decades(number_format::fp16, 1, true, {}, evaluation::shortcuts);
    c.stop = {true, false, 0, 0};
    EXPECT_TRUE(comparison_table(c, every_method_shown())
                    .ends_with("\nordinary sum stops            never: some term changes it however many are added\n"));
    const auto records = read_csv(comparison_csv(c));
    ASSERT_EQ(records.size(), 3u);
    const std::vector<std::string>& stop = records[2];
    ASSERT_EQ(stop.size(), records[0].size());
    for (std::size_t f = 0; f < stop.size(); ++f) {
        const std::string& name = records[0][f];
        const std::string expected = name == "series" ? "alternating" : name == "decade" ? "stop" : name == "format" ? "binary16" : "";
        EXPECT_EQ(stop[f], expected) << name;
    }
}

// A row whose exact sum is not formed (binary64's past 10^9, where every
// term is its own): the heading and the row say the errors are against the
// series' value, the terms' rounding within its bound; the CSV leaves every
// field that needs the exact sum empty. The row here is binary32's 10^10
// with its exact sum taken away, as binary64's comes.
TEST(CompareDecades, RowWithoutTheExactSumSaysSo) {
    comparison c = binary32_harmonic(10);
    comparison_row& row = c.rows.back();
    row.exact_formed = row.exact_known = false;
    row.computed[index_of(method::rounded_exact)] = false;
    const std::string table = comparison_table(c, every_method_shown());
    for (const char* line :
         {"\n  beyond 10^9 terms the exact sum is not formed: the errors there are (value - H_n) / ulp, ulp at H_n, and "
          "the terms' rounding is bounded, not known\n\n10^1 terms: ",
          "\n10^10 terms: exact sum not formed; the errors below are against H_n, the series' own value\n"
          "  series value H_n            23.60306659489198970078559\n"
          "  term rounding (ulps)        within +-1.5 (|sum of the terms - H_n| <= 2u/(1 - u) H_n); the errors below "
          "are the summation's to within it\n",
          "  exact, rounded (reference)  not computed beyond 10^9: about 2.1 min by term loop\n"}) {
        EXPECT_NE(table.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(table.find("running bound (ulps)", table.find("\n10^10 terms")), std::string::npos);
    output_options o;
    o.plot_file = "p.svg";
    o.plot = plot_format::svg;
    const std::string script = plot_script(c, o, "/tmp/p.csv");
    EXPECT_NE(script.find("set arrow 3 from 1000000000, graph 0 to 1000000000, graph 1 nohead"), std::string::npos);
    EXPECT_NE(script.find("set label 5 \"beyond 10^9 terms: errors against H_n (no exact sum)\" at 1000000000, "),
              std::string::npos);
    const auto records = read_csv(comparison_csv(c));
    ASSERT_EQ(records.size(), 11u);
    const std::vector<std::string>& header = records[0];
    for (std::size_t f = 0; f < header.size(); ++f) {
        const std::string& name = header[f];
        const bool kept = name == "series" || name == "decade" || name == "terms" || name.starts_with("ordinary_value") ||
                          name == "ordinary_ulps" || name == "ordinary_relative" || name == "ordinary_last_change" ||
                          name == "ordinary_absorbed" || name == "overflowed" || name == "partial_sum" || name == "format";
        EXPECT_EQ(records[10][f].empty(), !kept) << name << " = " << records[10][f];
    }
}

// README's binary32 rows past 10^9: the end of the table the program prints
// for examples/harmonic.dat with --decades 15 --until-it-stops.
TEST(CompareDecades, ReadmeShowsTheTableItPrints) {
    std::ifstream in(std::string(SUMERR_SOURCE_DIR) + "/README.md", std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t marker = readme.find("<!-- checked: tests/compare/series_decades_test.cc");
    ASSERT_NE(marker, std::string::npos);
    // The indented lines after the marker, to the first line that is not.
    std::string shown;
    for (std::size_t at = readme.find('\n', marker) + 1; at < readme.size();) {
        const std::size_t end = readme.find('\n', at);
        const std::string line = readme.substr(at, end - at);
        if (!line.empty() && !line.starts_with("    ")) break;
        shown += (line.empty() ? line : line.substr(4)) + "\n";
        at = end + 1;
    }
    while (shown.starts_with("\n")) shown.erase(0, 1);
    while (shown.ends_with("\n\n")) shown.pop_back();
    ASSERT_FALSE(shown.empty());
    temp_folder dir;
    dir.write("harmonic.dat", [] {
        std::ifstream example(std::string(SUMERR_SOURCE_DIR) + "/examples/harmonic.dat", std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(example), std::istreambuf_iterator<char>()};
    }());
    const child_result r = run_compare(dir, {"harmonic.dat", "--decades", "15", "--until-it-stops"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(shown)) << shown;
}

}  // namespace
