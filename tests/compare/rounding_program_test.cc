// sumerr-compare in the rounding modes, as a program: --rounding and
// --random-bits with their usage errors, the heading and the CSV's columns
// that say the mode and its draws, the same seed giving the same bytes and
// another seed other numbers, a data file's list read in a directed mode
// against a plain loop under the processor's rounding, and the table's rows
// those of the library in the same mode.
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/output/csv.h"
#include "compare/rows/format_comparison.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

TEST(RoundingProgram, UsageErrors) {
    temp_folder dir;
    dir.write("h.dat", "Armonic\n3 F\n");
    const std::string modes = "nearest, toward-zero, up, down, odd, stochastic or stochastic-equal";
    struct usage_case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const usage_case& u : std::vector<usage_case>{
             {{"h.dat", "--rounding", "zero"}, "--rounding takes " + modes},
             {{"h.dat", "--rounding", ""}, "--rounding takes " + modes},
             {{"h.dat", "--rounding", "up", "--rounding=down"}, "--rounding is given twice"},
             {{"h.dat", "--rounding", "stochastic", "--random-bits", "0"},
              "--random-bits needs a count of bits R from 1 to 64"},
             {{"h.dat", "--rounding", "stochastic", "--random-bits", "65"},
              "--random-bits needs a count of bits R from 1 to 64"},
             {{"h.dat", "--rounding", "stochastic", "--random-bits", "8", "--random-bits", "8"},
              "--random-bits is given twice"},
             {{"h.dat", "--random-bits", "8"}, "--random-bits belongs to --rounding stochastic"},
             {{"h.dat", "--rounding", "stochastic-equal", "--random-bits", "8"},
              "--random-bits belongs to --rounding stochastic"},
             {{"h.dat", "--seed", "3"}, "--seed belongs to --generate, --condition-sweep or a stochastic --rounding"},
             {{"h.dat", "--rounding", "down", "--seed", "3"},
              "--seed belongs to --generate, --condition-sweep or a stochastic --rounding"},
             {{"h.dat", "--rounding", "up", "--decades", "10"},
              "--decades beyond 9 rests on shortcuts proved to nearest only: at most 9 decades with --rounding up"},
             {{"h.dat", "--rounding", "toward-zero", "--until-it-stops"},
              "--until-it-stops rests on the settling argument, proved to nearest only: no --rounding toward-zero "
              "with it"},
             {{"--condition-sweep", "2", "--rounding", "odd"}, "--condition-sweep sums to nearest: no --rounding odd with it"},
             {{"--generate", "5", "--condition", "10", "--rounding", "up", "new.dat"},
              "--generate writes binary32 values: no --rounding with it"},
         }) {
        SCOPED_TRACE(u.message);
        expect_usage_error(dir, u.args, u.message);
    }
    // The same options are taken where they belong.
    EXPECT_EQ(run_compare(dir, {"h.dat", "--rounding", "stochastic", "--seed", "3", "--random-bits", "64"}).exit_status, 0);
    EXPECT_EQ(run_compare(dir, {"h.dat", "--rounding=nearest"}).exit_status, 0);
}

// A stochastic run is its seed's: the default seed (1) twice gives the same
// bytes, and says so; another seed other numbers; the CSV's columns say the
// mode, the seed, the trial and the random bits, before `format`.
TEST(RoundingProgram, AStochasticRunIsItsSeed) {
    temp_folder dir;
    std::string list;
    for (int i = 1; i <= 500; ++i) list += std::to_string(1.0 / i) + "\n";
    dir.write("v.txt", list);
    const std::vector<std::string> base = {"--values", "v.txt", "--format", "binary16", "--rounding", "stochastic"};
    const auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        const child_result r = run_compare(dir, args);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        return r.out;
    };
    const std::string first = run({}), again = run({}), seeded = run({"--seed", "1"}), other = run({"--seed", "2"});
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, seeded);
    EXPECT_NE(first, other);
    EXPECT_NE(first.find(", summed in binary16, rounded stochastically (seed 1, trial 0, every random bit)\n"),
              std::string::npos)
        << first.substr(0, 300);
    EXPECT_EQ(run({"--term-by-term"}), first);

    const std::vector<std::vector<std::string>> csv = read_csv(run({"--random-bits", "8", "--csv", "-"}));
    ASSERT_EQ(csv.size(), 2u);
    const std::vector<std::string>& header = csv[0];
    ASSERT_GE(header.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(header.end() - 5, header.end()),
              (std::vector<std::string>{"rounding", "seed", "trial", "random_bits", "format"}));
    EXPECT_EQ(std::vector<std::string>(csv[1].end() - 5, csv[1].end()),
              (std::vector<std::string>{"stochastic", "1", "0", "8", "binary16"}));
    // (A stochastic mode's probabilistic bounds are shown by default.)
    EXPECT_EQ(header, read_csv(csv_header(default_methods(), true, rounding_mode::stochastic) + "\r\n")[0]);
    // A deterministic mode has the one column.
    const std::vector<std::vector<std::string>> down =
        read_csv(run_compare(dir, {"--values", "v.txt", "--rounding", "down", "--csv", "-"}).out);
    EXPECT_EQ(down[0][down[0].size() - 2], "rounding");
    EXPECT_EQ(down[1][down[1].size() - 2], "down");
}

[[gnu::optimize("rounding-math")]] float toward_zero_sum(const std::vector<const char*>& texts) {
    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    float s = std::strtof(texts[0], nullptr);
    for (std::size_t k = 1; k < texts.size(); ++k) s = s + std::strtof(texts[k], nullptr);
    std::fesetround(saved);
    return s;
}

// A data file's list in binary32 toward zero: each value the decimal rounded
// once toward zero (not sumerr's rule through binary64 to nearest), summed
// toward zero, as a plain loop under the processor's rounding gives it; and
// a series' rows in a directed mode those the library makes.
TEST(RoundingProgram, DirectedRunsEndToEnd) {
    temp_folder dir;
    const std::vector<const char*> texts = {"0.1", "0.7", "1e-9", "3.3333333", "-0.2", "16777217", "0.3"};
    std::string file = "list\n" + std::to_string(texts.size()) + " F\n";
    for (const char* t : texts) file += std::string(t) + " ";
    dir.write("l.dat", file + "\n");
    const child_result r = run_compare(dir, {"l.dat", "--rounding", "toward-zero", "--csv", "-"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::vector<std::vector<std::string>> csv = read_csv(r.out);
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(std::strtod(csv[1][column_of(csv[0], "ordinary_value")].c_str(), nullptr),
              static_cast<double>(toward_zero_sum(texts)));
    EXPECT_EQ(csv[1][column_of(csv[0], "format")], "binary32");

    dir.write("h.dat", "Armonic\n4 F\n");
    const child_result series =
        run_compare(dir, {"h.dat", "--format", "bfloat16", "--rounding", "up", "--methods", "all", "--csv", "-"});
    ASSERT_EQ(series.exit_status, 0) << series.err;
    const std::vector<std::vector<std::string>> rows = read_csv(series.out);
    const std::vector<comparison_row> want = compare_series_in({number_format::bf16, rounding_mode::upward}, {}, 4, false,
                                                               {}, evaluation::shortcuts, {every_method(true), {}});
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t m = 0; m < method_count; ++m) {
            const std::string key = method_table[m].key;
            EXPECT_EQ(std::strtod(rows[k + 1][column_of(rows[0], key + "_value")].c_str(), nullptr), want[k].value[m])
                << key << " at 10^" << k + 1;
        }
    }
    const child_result table = run_compare(dir, {"h.dat", "--format", "bfloat16", "--rounding", "up"});
    EXPECT_TRUE(table.out.starts_with("sumerr-compare: harmonic series 1/i, 4 decades (data file h.dat), summed in "
                                      "bfloat16, rounded up\n  rounding        every operation of every method is its "
                                      "exact result x rounded once up (to the\n                  neighbour toward "
                                      "+inf); term i = 1/F(i): i rounded to bfloat16 so, then the\n"))
        << table.out.substr(0, 400);
    EXPECT_NE(table.out.find("compensated, kahan, neumaier, sumk3: none in this mode,"), std::string::npos);
}

}  // namespace
