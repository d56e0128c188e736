// The probabilistic bounds: gamma~(k) and lambda against Python's decimal
// to 120 digits, and every list's bounds in ulps against exact rationals
// (probabilistic_figures.py, none of the program's code), never understated;
// that they hold on random lists and on the generator's ill-conditioned ones,
// their failures held to a binomial limit; and the program's table, where
// the harmonic series breaks their assumption and the table says so.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/seeded_random.h"
#include "compare/figures/probabilistic_bounds.h"
#include "compare/generate/ill_conditioned.h"
#include "compare/methods/format_rounding.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/row_figures.h"
#include "compare/sweep_run.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"
#include "tests/compare/figures/format_values.h"

namespace {

std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

std::string hex_integer(const wide_integer<exact_ratio::limbs>& x) {
    std::string out;
    char limb[24];
    for (std::size_t k = x.size(); k-- > 0;) {
        if (out.empty() && x[k] == 0) continue;
        std::snprintf(limb, sizeof limb, out.empty() ? "%llx" : "%016llx", static_cast<unsigned long long>(x[k]));
        out += limb;
    }
    return out.empty() ? "0" : out;
}

// Runs probabilistic_figures.py MODE over `lines`: its complaints, or "".
std::string checked_by_python(const std::string& mode, const std::string& lines) {
    temp_folder dir;
    child_setup setup;
    setup.args = {program_on_path("python3"),
                  std::string(SUMERR_SOURCE_DIR) + "/tests/compare/figures/probabilistic_figures.py", mode,
                  dir.write("lines.txt", lines)};
    setup.timeout_seconds = 300;
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return r.out + r.err;
}

TEST(ProbabilisticBounds, GammaAndLambdaAgainstDecimal) {
    if (program_on_path("python3").empty()) GTEST_SKIP() << "no python3 on PATH: the decimals are its own";
    // Units: binary32 to nearest and stochastically (2u), binary16's,
    // bfloat16's, binary64's, binary128's (binary64's wider sum), an 8-bit
    // format's, v = 1/2, and v = 1 and 2, where Q cannot reach C.
    const int units[] = {-24, -23, -11, -10, -8, -53, -113, -4, -1, 0, 1};
    struct count_case {
        std::int64_t k, n;
    };
    const count_case counts[] = {
        {0, 1},      {1, 2},           {9, 10},          {30, 10},      {99, 100},
        {1000, 1000}, {999999, 1000000}, {999999999, 1000000000}, {34, 1000000000},
        {999999999999999, 1000000000000000}, {std::int64_t{1} << 62, std::int64_t{1} << 62}, {-1, 0},
    };
    const double confidences[] = {0.99, 0.5, 1e-6, 0.999999, 1 - 0x1p-53, 0x1p-1074};
    std::string lines;
    for (const int e : units) {
        for (const count_case& c : counts) {
            for (const double confidence : confidences) {
                const error_bound g = probabilistic_gamma(c.k, c.n, confidence, e);
                lines += std::to_string(c.k) + ' ' + std::to_string(c.n) + ' ' + std::to_string(e) + ' ' + hex(confidence);
                lines += g ? " | " + hex_integer(g->numerator) + ' ' + hex_integer(g->denominator) + ' ' +
                                 std::to_string(g->exponent)
                           : std::string(" | none");
                lines += " | " + hex(confidence_lambda(c.n, confidence, e)) + '\n';
                if (e >= 0) {
                    EXPECT_FALSE(g) << "v >= 1: Q(lambda, n) stays below " << confidence;
                } else if (c.k <= 0) {
                    EXPECT_TRUE(g && is_zero(*g)) << "no rounding, no error";
                }
            }
        }
    }
    EXPECT_EQ(checked_by_python("--gamma", lines), "");
}

// One line of probabilistic_figures.py --lists: the list, and the three
// bounds of the row in ulps, or with `every` method summed the eleven (each
// tree's with its own depths, each order of the ordinary sum's); the
// methods without a probabilistic bound have none (NaN), whatever the
// confidence.
std::string list_line(number_format format, double confidence, const std::vector<double>& x, bool every = false) {
    method_choice choice;
    if (every) choice.shown.fill(true);
    comparison_row row;
    EXPECT_TRUE(compare_list_in(format, x, row, true, evaluation::shortcuts, choice));
    const row_figures f = figures_of(row, confidence);
    std::string line = std::string(traits_of(format).name) + ' ' + std::to_string(f.pairwise_depth) + ' ' + hex(confidence);
    for (const double v : x) line += ' ' + hex(v);
    line += " |";
    for (const method m : {method::ordinary, method::pairwise, method::wider}) line += ' ' + hex(f.probabilistic_ulps[index_of(m)]);
    if (every) {
        for (const method m : {method::numpy, method::lanes4, method::lanes8, method::lanes16, method::tree,
                               method::increasing, method::decreasing, method::permuted})
            line += ' ' + hex(f.probabilistic_ulps[index_of(m)]);
    }
    for (const method m : {method::compensated, method::kahan, method::neumaier, method::sum_k3, method::blocked,
                           method::priest, method::ifastsum, method::rounded_exact})
        EXPECT_TRUE(std::isnan(f.probabilistic_ulps[index_of(m)])) << index_of(m);
    return line + '\n';
}

TEST(ProbabilisticBounds, ListBoundsAgainstExactRationals) {
    if (program_on_path("python3").empty()) GTEST_SKIP() << "no python3 on PATH: the decimals are its own";
    std::string lines;
    for (const number_format format : {number_format::fp16, number_format::bf16, number_format::fp32,
                                       number_format::fp64, number_format::e4m3, number_format::e5m2,
                                       number_format::tf32}) {
        format_values values(format, 20300501 + static_cast<std::uint64_t>(format));
        for (const double confidence : {0.99, 0.5}) {
            for (const shape s : {shape::anywhere, shape::near_zero, shape::cancelling, shape::one_sign}) {
                for (int k = 0; k < 12; ++k) lines += list_line(format, confidence, values.list(s), k % 2 == 1);
            }
            for (const std::size_t n : {1, 2, 1000, 2049, 8193}) {
                lines += list_line(format, confidence, values.list(shape::one_sign, n));
                lines += list_line(format, confidence, values.list(shape::anywhere, n), true);
            }
        }
    }
    EXPECT_EQ(checked_by_python("--lists", lines), "");
}

// The smallest q with P(F > q) <= alpha for F ~ Binomial(trials, p): the
// most failures a bound that holds with probability at least 1 - p lets
// through, but with probability alpha.
int binomial_limit(int trials, double p, double alpha) {
    double below = 0;  // P(F <= q)
    for (int q = 0; q <= trials; ++q) {
        below += std::exp(std::lgamma(trials + 1.0) - std::lgamma(q + 1.0) - std::lgamma(trials - q + 1.0) +
                          q * std::log(p) + (trials - q) * std::log1p(-p));
        if (1 - below <= alpha) return q;
    }
    return trials;
}

// Counts, for the ordinary and the pairwise sums, the rows whose error lies
// beyond the bound at `confidence`.
struct failures {
    int rows = 0;
    int ordinary = 0;
    int pairwise = 0;

    void count(const comparison_row& row, double confidence) {
        const row_figures f = figures_of(row, confidence);
        ASSERT_FALSE(f.overflowed) << "the bounds assume no overflow";
        ++rows;
        for (const method m : {method::ordinary, method::pairwise}) {
            const std::size_t i = index_of(m);
            ASSERT_FALSE(std::isnan(f.probabilistic_ulps[i]));
            if (std::fabs(f.error[i].ulps) > f.probabilistic_ulps[i]) ++(m == method::ordinary ? ordinary : pairwise);
        }
    }
};

// Random data, where the model (errors independent, of mean zero) is
// reasonable: lists of 1000 values uniform in [0, 1), of one sign and of
// either, in binary16 and binary32; and the generator's ill-conditioned
// lists, binary32's of the condition sweep (up to 10^16) and, scaled into
// its range, in binary16 (up to 10^4). At the confidence 0.99 each row
// fails with probability at most 0.01: the failures stay within the
// binomial limit that such a bound exceeds with probability 1e-9.
TEST(ProbabilisticBounds, HoldOnRandomAndIllConditionedListsWithinABinomialLimit) {
    constexpr double confidence = 0.99;
    constexpr std::int64_t n = 1000;
    for (const number_format format : {number_format::fp16, number_format::fp32}) {
        SCOPED_TRACE(traits_of(format).name);
        failures seen;
        seeded_random random(20300502);
        const auto to_format = [format](double v) {
            return format == number_format::fp16 ? round_double_to<binary16_nearest>(v) : round_double_to<binary32_nearest>(v);
        };
        for (int list = 0; list < 200; ++list) {
            for (const bool either_sign : {false, true}) {
                std::vector<double> x(n);
                for (double& v : x) v = to_format(either_sign && random.below(2) == 0 ? -random.unit() : random.unit());
                comparison_row row;
                ASSERT_TRUE(compare_list_in(format, x, row));
                seen.count(row, confidence);
            }
        }
        if (format == number_format::fp32) {
            for (std::uint64_t seed = 1; seed <= 8; ++seed) {
                for (const comparison_row& row : condition_sweep(16, seed * 1000).rows) seen.count(row, confidence);
            }
        } else {
            for (int j = 0; j <= 16; ++j) {
                const ill_conditioned_list list = generate_ill_conditioned(n, std::pow(10.0, j / 4.0), 7000 + j);
                // Scaled by a power of two to sum |x| near 2^14, where no
                // partial sum overflows binary16 (its largest is 65504).
                double magnitudes = 0;
                for (const binary32 v : list.values) magnitudes += std::fabs(static_cast<double>(v));
                int e = 0;
                std::frexp(magnitudes, &e);
                std::vector<double> x;
                for (const binary32 v : list.values) x.push_back(to_format(std::ldexp(static_cast<double>(v), 14 - e)));
                comparison_row row;
                ASSERT_TRUE(compare_list_in(format, x, row));
                seen.count(row, confidence);
            }
        }
        const int limit = binomial_limit(seen.rows, 1 - confidence, 1e-9);
        EXPECT_LE(seen.ordinary, limit) << seen.rows << " rows";
        EXPECT_LE(seen.pairwise, limit) << seen.rows << " rows";
    }
}

// The harmonic series in binary32 is where the model fails: its terms
// change so slowly that addition after addition rounds the same way, and
// from 10^6 terms on the ordinary sum's error lies far beyond its 99%
// bound. The table says what the bound assumes and marks those rows, and
// only those; the CSV has the bounds before `format`.
TEST(ProbabilisticBounds, TheHarmonicSeriesBreaksTheAssumptionAndTheTableSaysSo) {
    temp_folder dir;
    dir.write("harmonic.dat", "Armonic series\n7 F\n");
    const child_result r = run_compare(dir, {"harmonic.dat", "--confidence", "99%", "--csv", "rows.csv"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("  at 99% (ulps)   a bound that holds with probability at least 0.99 (Higham and Mary), with\n"
                         "                  the rounding errors taken as independent random variables of mean zero:\n"),
              std::string::npos)
        << r.out;
    const std::string beyond =
        "  beyond 99% bound            ordinary (SUMA_obisnuita): a chance of at most 1 - 0.99 where the assumption "
        "holds\n";
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE("10^" + std::to_string(k));
        const std::size_t at = r.out.find("\n10^" + std::to_string(k) + " terms:");
        const std::size_t end = r.out.find("\n10^" + std::to_string(k + 1) + " terms:");
        ASSERT_NE(at, std::string::npos);
        const std::string block = r.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_EQ(block.find(beyond) != std::string::npos, k >= 6) << block;
        EXPECT_NE(block.find("  probabilistic bounds        lambda "), std::string::npos);
    }
    const std::string csv = dir.read("rows.csv");
    EXPECT_NE(csv.find(",term_rounding_relative,confidence,ordinary_probabilistic_bound_ulps,"
                       "pairwise_probabilistic_bound_ulps,binary64_probabilistic_bound_ulps,format\r\n"),
              std::string::npos)
        << csv.substr(0, csv.find('\n'));
}

// A fraction and its percentage are one confidence: the same table byte for
// byte, its column named by the percentage, its legend by the fraction.
TEST(ProbabilisticBounds, AConfidenceReadsAsAFractionOrAPercentage) {
    temp_folder dir;
    dir.write("data.txt", "list\n4 F\n1e8 1 -1e8 0.5\n");
    const child_result fraction = run_compare(dir, {"data.txt", "--confidence", "0.999"});
    const child_result percent = run_compare(dir, {"--confidence=99.9%", "data.txt"});
    ASSERT_EQ(fraction.exit_status, 0) << fraction.err;
    EXPECT_EQ(percent.out, fraction.out);
    EXPECT_NE(fraction.out.find("relative error  bound (ulps)  at 99.9% (ulps)\n"), std::string::npos) << fraction.out;
    EXPECT_NE(fraction.out.find("holds with probability at least 0.999 (Higham and Mary)"), std::string::npos);
    EXPECT_NE(fraction.out.find("  probabilistic bounds        lambda 4.24 (n = 4, confidence 0.999)\n"),
              std::string::npos)
        << fraction.out;
}

// Past 10^9 terms binary64's rows have no exact sum of their terms: no
// bound, probabilistic or not, and no lambda there; the CSV leaves the
// fields empty but names the confidence.
TEST(ProbabilisticBounds, RowsWithoutTheExactSumHaveNone) {
    temp_folder dir;
    dir.write("harmonic.dat", "Armonic series\n3 F\n");
    const child_result r =
        run_compare(dir, {"harmonic.dat", "--format", "binary64", "--decades", "10", "--confidence", "0.99", "--csv", "rows.csv"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::vector<std::vector<std::string>> records = read_csv(dir.read("rows.csv"));
    ASSERT_EQ(records.size(), 11u);
    const std::vector<std::string>& header = records[0];
    for (const char* name : {"ordinary_probabilistic_bound_ulps", "pairwise_probabilistic_bound_ulps",
                             "binary64_probabilistic_bound_ulps", "confidence"}) {
        SCOPED_TRACE(name);
        const std::size_t at = static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
        ASSERT_LT(at, header.size());
        const bool confidence = std::string(name) == "confidence";
        EXPECT_EQ(records[10][at], confidence ? "0.99" : "");
        EXPECT_EQ(records[9][at].empty(), false);
    }
    const std::string last = r.out.substr(r.out.find("\n10^10 terms:"));
    EXPECT_EQ(last.find("probabilistic bounds"), std::string::npos) << last;
    const std::size_t ordinary = last.find("  ordinary (SUMA_obisnuita)");
    ASSERT_NE(ordinary, std::string::npos);
    const std::string line = last.substr(ordinary, last.find('\n', ordinary) - ordinary);
    EXPECT_TRUE(line.ends_with("          none           none")) << line;
}

}  // namespace
