// --trials as a program, on real files: the wrong command lines; the
// statistics against Python's on exact rationals, from the per-trial
// records of the CSV (tests/compare/trials_peer.py, which also checks the
// CSV's shape); the same bytes on one processor as on every one; a
// prefix's trials those of the list cut there; the harmonic series in
// bfloat16 end to end, the table's figures the CSV's, and its plot.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

TEST(TrialsProgram, UsageErrors) {
    temp_folder dir;
    dir.write("h.dat", "Armonic\n3 F\n");
    dir.write("v.txt", "1 2 3\n");
    const std::string refused = "--trials belongs to a stochastic --rounding: in any other mode every trial is the same";
    expect_usage_errors(dir, {
        {{"h.dat", "--rounding", "stochastic", "--trials", "0"}, "--trials needs a count of trials K from 1 to 10000"},
        {{"h.dat", "--rounding", "stochastic", "--trials", "10001"},
         "--trials needs a count of trials K from 1 to 10000"},
        {{"h.dat", "--rounding", "stochastic", "--trials", "-3"}, "--trials needs a count of trials K from 1 to 10000"},
        {{"h.dat", "--rounding", "stochastic", "--trials", "3x"}, "--trials needs a count of trials K from 1 to 10000"},
        {{"h.dat", "--rounding", "stochastic", "--trials"}, "--trials needs a value"},
        {{"h.dat", "--rounding", "stochastic", "--trials", "3", "--trials=3"}, "--trials is given twice"},
        {{"h.dat", "--trials", "3"}, refused},
        {{"h.dat", "--rounding", "nearest", "--trials", "3"}, refused},
        {{"h.dat", "--rounding", "up", "--trials", "1"}, refused},
        {{"--condition-sweep", "2", "--trials", "3"}, refused},
        {{"--values", "v.txt", "--rounding", "stochastic-equal", "--trials", "101", "--prefixes", "1000"},
         "--trials 101 with --prefixes 1000 makes 101000 rows (each trial's, kept for the CSV): at most 100000, "
         "K times N"},
        {{"--values", "v.txt", "--rounding", "stochastic", "--prefixes", "10001"},
         "--prefixes N needs a count of evenly spaced prefixes N from 1 to 1000"},
    });
    // At the limits they are taken: 100 trials of 1000 prefixes is 100000
    // rows (more prefixes than the 3 values, the list's own usage error).
    const child_result most = run_compare(dir, {"--values", "v.txt", "--rounding", "stochastic", "--trials", "100",
                                                "--prefixes", "1000"});
    EXPECT_EQ(most.err, "sumerr-compare: --prefixes 1000 asks for more prefixes than v.txt has values (3) "
                        "(sumerr-compare --help shows the usage)\n");
    EXPECT_EQ(run_compare(dir, {"h.dat", "--rounding", "stochastic", "--trials", "1"}).exit_status, 0);
}

// The statistics of every method in each summary record against the
// per-trial records, in exact rationals; the CSV's shape.
TEST(TrialsProgram, StatisticsAgainstExactRationals) {
    const std::string python = program_on_path("python3");
    if (python.empty()) GTEST_SKIP() << "no python3 on PATH: the statistics are worked out by its fractions";
    const child_result r = run_peer_script(python, "trials_peer.py");
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

// sumerr-compare with `args` in `dir`, on the processors `cpus` only
// (taskset's list; "" for every one).
child_result run_on_processors(const temp_folder& dir, const std::string& cpus, const std::vector<std::string>& args) {
    child_setup setup;
    if (!cpus.empty()) setup.args = {program_on_path("taskset"), "-c", cpus};
    setup.args.push_back(SUMERR_COMPARE_BINARY);
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.timeout_seconds = 120;
    return run_child(setup);
}

// The trials share the processors out among themselves: on one processor,
// on two and on every one the table and the CSV are the same bytes, and
// so they are by the plain path.
TEST(TrialsProgram, TheSameBytesOnOneProcessorOrMany) {
    if (program_on_path("taskset").empty()) GTEST_SKIP() << "no taskset to narrow the processors with";
    temp_folder dir;
    dir.write("h.dat", "Armonic\n4 F\n");
    std::string values;
    for (int i = 1; i <= 3000; ++i) values += std::to_string(1.0 / i) + "\n";
    dir.write("v.txt", values);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"h.dat", "--format", "binary16", "--rounding", "stochastic", "--trials", "12"},
          {"--values", "v.txt", "--format", "bfloat16", "--rounding", "stochastic-equal", "--prefixes", "--methods", "all"}}) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> with_csv = args;
        with_csv.insert(with_csv.end(), {"--csv", "rows.csv"});
        const child_result all = run_on_processors(dir, "", with_csv);
        ASSERT_EQ(all.exit_status, 0) << all.err;
        const std::string csv = dir.read("rows.csv");
        for (const char* cpus : {"0", "0,1"}) {
            SCOPED_TRACE(std::string("processors ") + cpus);
            const child_result narrowed = run_on_processors(dir, cpus, with_csv);
            ASSERT_EQ(narrowed.exit_status, 0) << narrowed.err;
            EXPECT_EQ(narrowed.out, all.out);
            EXPECT_EQ(dir.read("rows.csv"), csv);
        }
        with_csv.push_back("--term-by-term");
        const child_result plain = run_on_processors(dir, "", with_csv);
        EXPECT_EQ(plain.out, all.out);
        EXPECT_EQ(dir.read("rows.csv"), csv);
    }
}

// A prefix's records, its trials' and their statistics, are those the
// program writes for the list cut there.
TEST(TrialsProgram, APrefixsTrialsAreTheCutListsTrials) {
    temp_folder dir;
    std::string values;
    for (int i = 1; i <= 400; ++i) values += std::to_string((i * 7919 % 1000) / 97.0 - 5) + "\n";
    dir.write("v.txt", values);
    const std::vector<std::string> options = {"--format", "binary16", "--rounding", "stochastic", "--trials", "5",
                                              "--csv", "-"};
    std::vector<std::string> args = {"--values", "v.txt", "--prefixes", "4"};
    args.insert(args.end(), options.begin(), options.end());
    const child_result whole = run_compare(dir, args);
    ASSERT_EQ(whole.exit_status, 0) << whole.err;
    const std::vector<std::vector<std::string>> csv = read_csv(whole.out);
    ASSERT_EQ(csv.size(), 1 + 4 * (5 + 4u));
    const std::size_t terms = column_of(csv[0], "terms");
    for (std::size_t j = 0; j < 4; ++j) {
        const std::string count = csv[1 + j * 9][terms];
        SCOPED_TRACE("the first " + count + " values");
        std::string cut;
        for (std::size_t i = 0, lines = std::stoul(count), at = 0; i < lines; ++i, ++at) {
            const std::size_t end = values.find('\n', at);
            cut += values.substr(at, end - at + 1);
            at = end;
        }
        dir.write("cut.txt", cut);
        std::vector<std::string> cut_args = {"--values", "cut.txt"};
        cut_args.insert(cut_args.end(), options.begin(), options.end());
        const child_result alone = run_compare(dir, cut_args);
        ASSERT_EQ(alone.exit_status, 0) << alone.err;
        const std::vector<std::vector<std::string>> own = read_csv(alone.out);
        ASSERT_EQ(own.size(), 1 + 9u);
        for (std::size_t r = 0; r < 9; ++r) EXPECT_EQ(own[1 + r], csv[1 + j * 9 + r]) << "record " << r;
    }
}

// The numbers the table shows of one method's line pair: mean, sd, min and
// max of its error in ulps, then of its relative error.
std::vector<std::string> table_figures(const std::string& table, std::size_t row, const std::string& label) {
    std::size_t at = 0;
    for (std::size_t k = 0; k <= row; ++k) at = table.find("\n\n10^", at + 1);
    at = table.find("\n  " + label + " ", at);
    EXPECT_NE(at, std::string::npos) << label;
    std::vector<std::string> words;
    const std::size_t second = table.find('\n', table.find('\n', at + 1) + 1);
    const std::string lines = table.substr(at, second - at);
    for (const std::string figure : {"error (ulps)", "relative error"}) {
        const std::size_t from = lines.find(figure) + figure.size();
        char a[32], b[32], c[32], d[32];
        EXPECT_EQ(std::sscanf(lines.c_str() + from, "%31s %31s %31s %31s", a, b, c, d), 4) << lines;
        words.insert(words.end(), {a, b, c, d});
    }
    return words;
}

// The harmonic series in bfloat16 rounded stochastically, as README shows
// it: the heading names the seed, the trials and the random bits; every
// method's statistics in the table are the CSV's summary records, rounded;
// trial 0 is the run of one trial; the plot is drawn without a word from
// gnuplot.
TEST(TrialsProgram, HarmonicSeriesInBfloat16EndToEnd) {
    temp_folder dir;
    dir.write("h.dat", "Armonic series\n6 F\n");
    const bool plot = !program_on_path("gnuplot").empty();
    std::vector<std::string> args = {"h.dat", "--format", "bfloat16", "--rounding", "stochastic", "--csv", "rows.csv"};
    if (plot) args.insert(args.end(), {"--plot", "errors.svg"});
    const child_result r = run_compare(dir, args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "sumerr-compare: harmonic series 1/i, 6 decades (data file h.dat), summed in bfloat16, rounded "
              "stochastically (seed 1, 10 trials, every random bit)");
    const std::vector<std::vector<std::string>> csv = read_csv(dir.read("rows.csv"));
    ASSERT_EQ(csv.size(), 1 + 6 * (10 + 4u));
    const std::vector<std::string>& header = csv[0];
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE("decade " + std::to_string(k + 1));
        const std::size_t mean = 1 + k * 14 + 10;
        ASSERT_EQ(csv[mean][column_of(header, "trial")], "mean");
        for (const auto& [key, label] : {std::pair<std::string, std::string>{"ordinary", "ordinary (SUMA_obisnuita)"},
                                         {"pairwise", "pairwise"},
                                         {"rounded_exact", "exact, rounded (reference)"}}) {
            SCOPED_TRACE(key);
            std::vector<std::string> want;
            for (const char* suffix : {"_ulps", "_relative"}) {
                for (std::size_t s = 0; s < 4; ++s) {
                    const double v = std::strtod(csv[mean + s][column_of(header, key + suffix)].c_str(), nullptr);
                    char text[32];
                    // The table's texts: ulps to one decimal, relative
                    // errors in exponent form, the spread without a sign.
                    const bool spread = s == 1;
                    if (suffix == std::string("_ulps")) {
                        std::snprintf(text, sizeof text, v == 0 ? "0.0" : spread ? "%.1f" : "%+.1f", v);
                    } else {
                        std::snprintf(text, sizeof text, v == 0 ? "0" : spread ? "%.1e" : "%+.1e", v);
                    }
                    want.push_back(text);
                }
            }
            EXPECT_EQ(table_figures(r.out, k, label), want);
        }
    }
    const child_result one = run_compare(dir, {"h.dat", "--format", "bfloat16", "--rounding", "stochastic", "--trials",
                                               "1", "--csv", "-"});
    ASSERT_EQ(one.exit_status, 0) << one.err;
    const std::vector<std::vector<std::string>> single = read_csv(one.out);
    ASSERT_EQ(single.size(), 7u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(csv[1 + k * 14], single[1 + k]);
    if (plot) {
        const std::string svg = dir.read("errors.svg");
        EXPECT_NE(svg.find("</svg>"), std::string::npos);
        EXPECT_NE(svg.find("each line: the mean error over 10 trials; its band: from the least to the largest"),
                  std::string::npos);
        // A method summed when asked for, and SumK with another K, whose
        // columns name its K: their lines and bands drawn as well.
        const child_result asked =
            run_compare(dir, {"h.dat", "--format", "bfloat16", "--rounding", "stochastic", "--trials", "3", "--methods",
                              "ordinary,priest,sumk5", "--sumk", "5", "--plot", "asked.svg"});
        EXPECT_EQ(asked.exit_status, 0) << asked.err;
        EXPECT_EQ(asked.err, "");
        EXPECT_NE(dir.read("asked.svg").find("SumK, K = 5"), std::string::npos);
    }
}

}  // namespace
