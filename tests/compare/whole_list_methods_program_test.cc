// The methods shown only where --methods names them, and --sumk, through
// the program: the command line's errors, the whole table of a list with
// every method, the CSV's columns, the permuted order by its seed, every
// method against numpy's arithmetic in the format (python3-numpy, with the
// documented permutation written here on its own Mersenne twister), and
// the condition sweep's bounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/output/csv.h"
#include "compare/rows/row_figures.h"
#include "compare/sweep_run.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

// The list is built to part the methods. In binary32 the numbers near 1e8 are 8 apart, so 1e8 + 1
// stays 1e8 and the 1 is lost; -1e8 then leaves 0, and the rest gives 0.5, 3.75, 3.625 against an
// exact sum of 4.625. The count on the second line has to agree with the values on the third.
const char* const small_list = "list\n6 F\n1e8 1 -1e8 0.5 3.25 -0.125\n";

// Refused command lines are matched with the message each one gets, then close neighbours of them
// are run to show that the refusals go no further than they should.
TEST(WholeListMethodsProgram, CommandLineErrors) {
    temp_folder dir;
    dir.write("data.txt", small_list);
    // The key list is worded for the one case that quotes it, which runs with --sumk 5: that is
    // why it says sumk5 where a default run would have sumk3. Another K in that case, or a method
    // added to the program, has to be carried over here by hand.
    const std::string keys =
        "ordinary,compensated,kahan,neumaier,pairwise,sumk5,binary64,numpy,lanes:4,lanes:8,lanes:16,tree,blocked,"
        "increasing,decreasing,permuted,priest,ifastsum,rounded_exact (blocked:B with its block length B), or all";
    // The numeric cases sit just outside each range: 1 and 13 around 2 to 12 for --sumk, -1 below
    // 0 for --seed. The two cases of --seed 3 are refused for want of anything random in the run;
    // naming priest does not help, as its order depends on no seed.
    const std::vector<usage_case> usage = {
        {{"data.txt", "--sumk", "1"}, "--sumk needs SumK's K, a whole number from 2 to 12"},
        {{"data.txt", "--sumk", "13"}, "--sumk needs SumK's K, a whole number from 2 to 12"},
        {{"data.txt", "--sumk", "three"}, "--sumk needs SumK's K, a whole number from 2 to 12"},
        {{"data.txt", "--sumk", "4", "--sumk=4"}, "--sumk is given twice"},
        // SumK's key names the run's K, wherever --sumk stands.
        {{"data.txt", "--methods", "sumk3", "--sumk", "5"}, "--methods takes method keys separated by commas: " + keys},
        {{"data.txt", "--seed", "3"},
         "--seed belongs to --generate, --condition-sweep, a stochastic --rounding or the permuted order "
         "(--methods permuted)"},
        {{"data.txt", "--seed", "3", "--methods", "priest"},
         "--seed belongs to --generate, --condition-sweep, a stochastic --rounding or the permuted order "
         "(--methods permuted)"},
        {{"data.txt", "--methods", "permuted", "--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615"},
    };
    expect_usage_errors(dir, usage);
    // The accepted counterparts: sumk5 is a valid key both with --sumk after --methods and with it
    // before, in either spelling of an option's value. In the last one "all" takes in the permuted
    // order, which is what makes --seed lawful there, and 0 is the lowest seed allowed.
    for (const std::vector<std::string>& good :
         {std::vector<std::string>{"data.txt", "--methods", "sumk5,priest", "--sumk", "5"},
          {"--sumk=5", "data.txt", "--methods=sumk5"}, {"data.txt", "--methods", "all", "--seed", "0"}}) {
        const child_result r = run_compare(dir, good);
        EXPECT_EQ(r.exit_status, 0) << r.err;
    }
}

// A list where the orders part ways, every method shown, K = 4, seed 5:
// the whole table.
TEST(WholeListMethodsProgram, EveryMethodsTableAsWritten) {
    temp_folder dir;
    // Seed 5 matters to a single line of the table, the permuted order's, and K = 4 to the SumK
    // line; the other methods' figures follow from the list alone.
    dir.write("l.dat", small_list);
    const child_result r = run_compare(dir, {"l.dat", "--methods", "all", "--sumk", "4", "--seed", "5"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The text is compared whole, so a changed width, label or note shows up here as much as a
    // changed figure. The figures can be checked by hand: the ulp at 4.625 is 2^-21, so 3.625 is
    // -1 / 2^-21 = -2097152 ulps off. Smallest first reaches 4.625, then adds -1e8: -99999995.375
    // rounds to -99999992, and 1e8 brings it to 8, which is 3.375 / 2^-21 = 7077888 ulps too high.
    // Priest's bound is 2 * 2^-24 * 4.625 / 2^-21 = 1.156, shown as 1.2.
    EXPECT_EQ(r.out,
              "sumerr-compare: data list, 6 values (data file l.dat), seed 5\n"
              "  error (ulps)    (value - exact sum) / ulp, ulp: the spacing of binary32 numbers at the exact sum\n"
              "  relative error  (value - exact sum) / |exact sum|\n"
              "  bound (ulps)    an a-priori bound on |error| (README gives the sources), with S = sum|x|,\n"
              "                  s = the exact sum, u = 2^-24, gamma(k) = k u / (1 - k u):\n"
              "                  ordinary (n-1) u S, for every n (gamma(n-1) S in the CSV);\n"
              "                  compensated and Neumaier, one algorithm (Sum2): u |s| + gamma(n-1)^2 S, while n u < 1;\n"
              "                  Kahan ~2 u S, its first-order term only; pairwise gamma(d) S, d the depth of its tree;\n"
              "                  SumK (u + 3 gamma(n-1)^2) |s| + gamma(2n-2)^4 S, while 4 n u <= 1;\n"
              "                  binary64 max(u |s|, 2^-150) + (1 + u) gamma'(n-1) S, gamma' with u' = 2^-53,\n"
              "                  2^-150 half the subnormal spacing;\n"
              "                  numpy, lanes:K, tree gamma(d) S, d the most roundings on a term's way;\n"
              "                  blocked (FABsum) u |s| + ((1 + u) e + gamma(m-1)^2 (1 + e)) S, e = (B-1) u,\n"
              "                  m = ceil(n/B) blocks, while m u < 1;\n"
              "                  ordinary smallest or largest first (by |x|) or permuted (n-1) u S, as in any order;\n"
              "                  Priest 2 u |s|, while n <= 2^21;\n"
              "                  iFastSum 0.5, correctly rounded; none beyond\n"
              "\n"
              "6 values: exact sum 4.625, condition number 4.32e+07\n"
              "  method                                value  error (ulps)  relative error  bound (ulps)\n"
              "  ordinary (SUMA_obisnuita)             3.625    -2097152.0        -2.2e-01       1.3e+08\n"
              "  compensated (SUMA_EF)                 4.625           0.0               0            38\n"
              "  Kahan                                 3.625    -2097152.0        -2.2e-01        ~5e+07\n"
              "  Neumaier (Kahan-Babuska)              4.625           0.0               0            38\n"
              "  pairwise                              3.625    -2097152.0        -2.2e-01       1.3e+08\n"
              "  SumK, K = 4                           4.625           0.0               0          0.58\n"
              "  binary64, rounded                     4.625           0.0               0          0.81\n"
              "  numpy (np.sum)                        3.625    -2097152.0        -2.2e-01       1.3e+08\n"
              "  lanes, K = 4                          4.625           0.0               0         1e+08\n"
              "  lanes, K = 8                          3.625    -2097152.0        -2.2e-01       1.3e+08\n"
              "  lanes, K = 16                         3.625    -2097152.0        -2.2e-01       1.3e+08\n"
              "  tree (powers of two)                  3.125    -3145728.0        -3.2e-01       7.5e+07\n"
              "  blocked, B = 128                      3.625    -2097152.0        -2.2e-01       1.3e+08\n"
              "  ordinary, smallest first                  8    +7077888.0        +7.3e-01       1.3e+08\n"
              "  ordinary, largest first               4.625           0.0               0       1.3e+08\n"
              "  ordinary, permuted                     3.75    -1835008.0        -1.9e-01       1.3e+08\n"
              "  Priest (doubly compensated)           4.625           0.0               0           1.2\n"
              "  iFastSum, correctly rounded           4.625           0.0               0           0.5\n"
              "  exact, rounded (reference)            4.625           0.0               0           0.5\n"
              "  ordinary sum                last changed by term 6 of 6\n"
              "  correction (Corectie)       1, last changed by term 2 of 6 (stopped moving: the last 4 terms left it "
              "unchanged)\n"
              "  absorbed terms              1 of 6 left the ordinary sum unchanged\n"
              "  running bound (ulps)        1.3e+07, u sum|s_i| over the ordinary sum's partial sums s_i\n"
              "  pairwise tree               depth 5 (the most rounded additions on a term's way)\n");
}

// The CSV: the default columns as ever (with --sumk 3 too: the default
// run's every output), SumK's naming its K, the methods asked for after
// the others and before format, in the table's order.
TEST(WholeListMethodsProgram, CsvColumns) {
    temp_folder dir;
    dir.write("l.dat", small_list);
    const child_result plain = run_compare(dir, {"l.dat", "--csv", "-"});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    // Records end in CR LF, so the header is what stands before the first pair of them.
    EXPECT_EQ(plain.out.substr(0, plain.out.find("\r\n")), csv_header());
    // 3 is the default K, and the two methods named in the second command line are shown by
    // default anyway, so neither may add, drop or rename a column.
    for (const std::vector<std::string>& same : {std::vector<std::string>{"l.dat", "--csv", "-", "--sumk", "3"},
                                                 {"l.dat", "--csv", "-", "--methods", "ordinary,sumk3"}}) {
        // The whole output is compared, not just the header, so the figures must be unchanged too.
        EXPECT_EQ(run_compare(dir, same).out, plain.out);
    }
    EXPECT_EQ(run_compare(dir, {"l.dat", "--sumk", "3"}).out, run_compare(dir, {"l.dat"}).out);

    // iFastSum is named before Priest on purpose: the header expected below has Priest first,
    // which shows that the columns follow the table's order and not that of the command line.
    // "ordinary" is a default method and must not get a second set of columns.
    const child_result asked = run_compare(dir, {"l.dat", "--csv", "-", "--methods", "ifastsum,ordinary,priest", "--sumk", "7"});
    ASSERT_EQ(asked.exit_status, 0) << asked.err;
    const auto records = read_csv(asked.out);
    // A list without --prefixes gives the header and one record.
    ASSERT_EQ(records.size(), 2u);
    // The expected header is derived from the default one, so a new default column needs no change
    // here as long as SumK's four names and the format column keep their form.
    std::string expected = csv_header();
    for (const char* from : {"sumk3_value", "sumk3_ulps", "sumk3_relative", "sumk3_bound_ulps"}) {
        // Adding 5 to the pointer skips "sumk3": "sumk3_value" leaves "_value", which becomes
        // "sumk7_value".
        const std::string to = std::string("sumk7") + (from + 5);
        // A name missing from the default header makes find return npos, and replace then throws
        // std::out_of_range, so the test fails instead of passing over it.
        expected.replace(expected.find(from), std::string(from).size(), to);
    }
    // The 7 characters of ",format" are replaced by the new columns followed by ",format" again,
    // which amounts to inserting them just before it. rfind takes the last match, as the format
    // column comes at the end.
    expected.replace(expected.rfind(",format"), 7,
                     ",priest_value,priest_ulps,priest_relative,priest_bound_ulps,ifastsum_value,ifastsum_ulps,"
                     "ifastsum_relative,ifastsum_bound_ulps,format");
    EXPECT_EQ(asked.out.substr(0, asked.out.find("\r\n")), expected);
    const std::vector<std::string>& header = records[0];
    // 4.625 and 0.5 are exact in binary, so their texts can be compared as they are, without a
    // tolerance.
    EXPECT_EQ(records[1][column_of(header, "ifastsum_value")], "4.625");
    EXPECT_EQ(records[1][column_of(header, "ifastsum_bound_ulps")], "0.5");
    EXPECT_EQ(records[1].back(), "binary32");
}

// The permuted order is the seed's: the same seed, the same numbers (the
// default seed 1 as --seed 1); the seed is in the heading.
TEST(WholeListMethodsProgram, PermutedOrderBySeed) {
    temp_folder dir;
    std::string list = "list\n200 F\n";
    // The terms have both signs and run from thousandths to about 3000: i = 0 gives "-3000009e-3",
    // that is -3000.009, and i = 3 gives "3e-3". Most additions therefore round, and a change of
    // order can show in the sum.
    for (int i = 0; i < 200; ++i) list += std::to_string((i % 7 - 3) * 1000003 + i) + "e-3 ";
    dir.write("l.dat", list + "\n");
    // Runs the list with the given seed options, none for an empty argument, and returns the
    // permuted sum as the CSV's text. Comparing texts asks for the very same number. The at()
    // calls throw if the record or the column is not there.
    const auto permuted = [&](const std::vector<std::string>& seed) {
        std::vector<std::string> args{"l.dat", "--methods", "permuted", "--csv", "-"};
        args.insert(args.end(), seed.begin(), seed.end());
        const child_result r = run_compare(dir, args);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        const auto records = read_csv(r.out);
        return records.at(1).at(column_of(records[0], "permuted_value"));
    };
    EXPECT_EQ(permuted({}), permuted({"--seed", "1"}));
    EXPECT_EQ(permuted({"--seed", "42"}), permuted({"--seed=42"}));
    std::vector<std::string> values;
    // Two different orders may well round to the same sum, so the test asks only that five seeds
    // do not all agree, not that each one differs.
    for (const char* seed : {"2", "3", "4", "5", "6"}) values.push_back(permuted({"--seed", seed}));
    // std::unique drops only neighbouring equals, so the values have to be sorted before the
    // distinct ones are counted.
    std::sort(values.begin(), values.end());
    EXPECT_GT(std::unique(values.begin(), values.end()) - values.begin(), 1);
    const child_result table = run_compare(dir, {"l.dat", "--methods", "permuted", "--seed", "42"});
    EXPECT_TRUE(table.out.starts_with("sumerr-compare: data list, 200 values (data file l.dat), seed 42\n")) << table.out;
    // The newline right after the file name is the point of this check: without the permuted order
    // the heading must end there, with no seed named.
    EXPECT_TRUE(run_compare(dir, {"l.dat", "--methods", "priest"}).out.starts_with(
        "sumerr-compare: data list, 200 values (data file l.dat)\n"));
}

// numpy's arithmetic in the format, the orders by its stable sort, the
// permutation by a Mersenne twister (MT19937-64) written here, SumK and
// Priest's loop as published; iFastSum against the program's reference.
const char* const numpy_peer = R"PY(
import csv, sys
import numpy as np

class MT64:
    def __init__(self, seed):
        self.mt = [seed]
        for i in range(1, 312):
            p = self.mt[-1]
            self.mt.append((6364136223846793005 * (p ^ (p >> 62)) + i) % 2**64)
        self.index = 312
    def __call__(self):
        if self.index == 312:
            for i in range(312):
                x = (self.mt[i] & 0xFFFFFFFF80000000) | (self.mt[(i + 1) % 312] & 0x7FFFFFFF)
                self.mt[i] = self.mt[(i + 156) % 312] ^ (x >> 1) ^ (0xB5026F5AA96619E9 if x & 1 else 0)
            self.index = 0
        y = self.mt[self.index]
        self.index += 1
        y ^= (y >> 29) & 0x5555555555555555
        y ^= (y << 17) & 0x71D67FFFEDA60000
        y ^= (y << 37) & 0xFFF7EEE000000000
        return y ^ (y >> 43)

check = MT64(5489)
for _ in range(9999):
    check()
assert check() == 9981545732273789042  # the C++ standard's own check of mt19937_64

T = {"binary16": np.float16, "binary32": np.float32, "binary64": np.float64}[sys.argv[1]]
x = [T(float(w)) for w in open(sys.argv[2]).read().split()]
k, seed = int(sys.argv[3]), int(sys.argv[4])
row = dict(zip(*csv.reader(open(sys.argv[5], newline=""))))

def ordinary(v):
    s = v[0]
    for t in v[1:]:
        s = T(s + t)
    return s

def two_sum(a, b):
    s = T(a + b)
    bb = T(s - a)
    return s, T(T(a - T(s - bb)) + T(b - bb))

def sum_k(v, k):
    p = list(v)
    for _ in range(k - 1):
        for i in range(1, len(p)):
            p[i], p[i - 1] = two_sum(p[i], p[i - 1])
    r = T(0)
    for t in p[:-1]:
        r = T(r + t)
    return T(r + p[-1])

def priest(v):
    s, c = v[0], T(0)
    for t in v[1:]:
        y = T(c + t); u = T(t - T(y - c)); s2 = T(y + s); w = T(y - T(s2 - s))
        z = T(u + w); s = T(s2 + z); c = T(z - T(s - s2))
    return s

decreasing = [x[i] for i in np.argsort(-np.abs(np.array(x, dtype=np.float64)), kind="stable")]
shuffled, g = list(x), MT64(seed)
for i in range(len(shuffled), 1, -1):
    limit = 2**64 - 1 - (2**64 - 1) % i
    r = g()
    while r >= limit:
        r = g()
    j = r % i
    shuffled[i - 1], shuffled[j] = shuffled[j], shuffled[i - 1]
want = {
    "decreasing": ordinary(decreasing),
    "increasing": ordinary(decreasing[::-1]),
    "permuted": ordinary(shuffled),
    "priest": priest(decreasing),
    "sumk%d" % k: sum_k(x, k),
    "ifastsum": T(float(row["rounded_exact_value"])),
}
for key, value in want.items():
    if float(row[key + "_value"]) != float(value):
        print(key, row[key + "_value"], "against", repr(float(value)))
print("checked", len(want))
)PY";

// Each case writes a pseudo-random list, has the program sum it by every method, and hands the
// same file, K and seed to the script, which works the sums out again and reads the program's from
// the CSV. With one value no addition takes place and the script's loops are empty; 300 values
// give the orders and the shuffle something to do.
TEST(WholeListMethodsProgram, EveryMethodAgainstNumpy) {
    std::string why;
    if (python_with_numpy(why).empty()) GTEST_SKIP() << why;
    struct peer_case {
        const char* format;
        int digits;  // printed to round-trip
        int spread;  // binary exponents the values span
    };
    // The spread keeps each format clear of overflow. In binary16 the exponents run from -6 to 5,
    // so a value stays within 64 and 300 of them within 19200, below the format's largest number,
    // 65504.
    for (const peer_case& c : {peer_case{"binary16", 5, 12}, peer_case{"binary32", 9, 40}, peer_case{"binary64", 17, 120}}) {
        for (const int n : {1, 5, 300}) {
            SCOPED_TRACE(std::string(c.format) + ", " + std::to_string(n) + " values");
            temp_folder dir;
            // The generator's seed is made from the case, for example 5 * 31 + 9 = 164 for five
            // binary32 values, so the cases draw different lists and a failing one can be run
            // again.
            std::mt19937_64 rng(static_cast<std::uint64_t>(n) * 31 + static_cast<std::uint64_t>(c.digits));
            std::string text;
            for (int i = 0; i < n; ++i) {
                // The magnitude is at least 1 and below 2, so the power of two applied next is the
                // value's binary exponent.
                const double m = (rng() % 2 ? -1 : 1) * (1 + static_cast<double>(rng() % 100000) / 100000);
                const double v = std::ldexp(m, static_cast<int>(rng() % static_cast<std::uint64_t>(c.spread)) - c.spread / 2);
                char word[40];
                std::snprintf(word, sizeof word, "%.*g ", c.digits, v);
                text += word;
            }
            dir.write("values.txt", text);
            // The program and the script must get the same seed, since the script makes the
            // permutation itself and expects to arrive at the same order.
            const std::string seed = std::to_string(rng() % 1000);
            // K is given twice, here and as the "4" passed to the script, which looks up the
            // column sumk4 by it; the two have to change together.
            const child_result r = run_compare(dir, {"--format", c.format, "--values", "values.txt", "--methods", "all",
                                                     "--sumk", "4", "--seed", seed, "--csv", "out.csv"});
            ASSERT_EQ(r.exit_status, 0) << r.err;
            // The script prints a line for each method that disagrees and then the number it
            // compared, so this one line alone means that all 6 agreed. A method added to the
            // script's table changes the count.
            EXPECT_EQ(python_out(dir, numpy_peer, {c.format, dir.file("values.txt"), "4", seed, dir.file("out.csv")}),
                      "checked 6\n");
        }
    }
}

// The condition sweep with every method: each bound holds on every list,
// 10^0 to 10^38, SumK with K = 2, 3 and 8.
TEST(WholeListMethodsProgram, BoundsHoldOverTheConditionSweep) {
    for (const int sumk : {2, 3, 8}) {
        method_choice every;
        every.shown.fill(true);
        every.parameters.sumk = sumk;
        const comparison c = condition_sweep(38, 20270127, evaluation::shortcuts, every);
        // A sweep that came back short would make the loop below pass on too few lists, so the
        // number of rows is settled first.
        ASSERT_EQ(c.rows.size(), 38u * sweep_lists_per_decade + 1);
        for (const comparison_row& row : c.rows) {
            const row_figures f = figures_of(row);
            SCOPED_TRACE("condition " + std::to_string(f.condition) + ", K = " + std::to_string(sumk));
            ASSERT_FALSE(f.overflowed);
            for (std::size_t m = 0; m < method_count; ++m) {
                // Every method was asked for, so one left uncomputed is a failure; without this
                // its error and bound would be compared as if they meant something.
                ASSERT_TRUE(row.computed[m]) << m;
                // A first-order bound leaves out the higher terms, as the table's notes say of
                // Kahan's ~2 u S, so an error may lawfully pass it and it cannot be tested as a
                // strict limit.
                if (first_order_bound(static_cast<method>(m))) continue;
                // Both sides are in ulps of the exact sum. A NaN on either side fails the
                // comparison as well, so it cannot slip through as a bound that holds.
                EXPECT_LE(std::fabs(f.error[m].ulps), f.bound_ulps[m]) << method_table[m].key;
            }
        }
    }
}

}  // namespace
