// --accumulate: the terms in --format, every sum in another format that
// holds them. bfloat16 terms summed in binary32 by the program, field by
// field, against a loop written here, to nearest and in the directed modes
// (the terms by an independent rounding in binary64 arithmetic, the sums in
// binary32's and binary64's own hardware arithmetic, all under the
// processor's rounding, the exact sum in binary128); the runs against the
// plain path in every deterministic mode; --accumulate equal to --format is
// no --accumulate, byte for byte; the usage errors.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/arithmetic.h"
#include "support/child_process.h"
#include "support/processor_rounding.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

// A field of a CSV record by its column's name.
std::string field(const std::vector<std::string>& header, const std::vector<std::string>& record, const char* name) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return record[i];
    ADD_FAILURE() << "no column " << name;
    return "";
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// x rounded to 8 bits (bfloat16: binary32's exponent range, which the
// series never leaves) in the processor's mode: scaled so that the spacing
// at x is 1, rounded to an integer by the processor, scaled back.
[[gnu::optimize("rounding-math")]] double to_bfloat16(double x) {
    int e = 0;
    std::frexp(x, &e);
    return std::ldexp(std::nearbyint(std::ldexp(x, 8 - e)), e - 8);
}

// What the loop below finds at a row's end.
struct loop_row {
    binary32 ordinary, kahan, wide, reference;
    double exact;
    std::int64_t last_change;
};

// The series' bfloat16 terms summed in binary32 under the processor's
// rounding `fe`, to each count of `ends`: term i by bfloat16's rounding of
// i, then of 1/F(i) from its binary64 quotient (a rounding to nearest of a
// value of 53 bits, or a directed one of a directed one: the one rounding
// of the quotient either way); binary32's and binary64's own arithmetic for
// the sums, binary128 for the exact sum (a few dozen bits: exact, and exact
// in binary64, so its rounding to binary32 is one).
[[gnu::optimize("rounding-math")]] std::vector<loop_row> bfloat16_into_binary32(bool alternating, int fe,
                                                                              const std::vector<std::int64_t>& ends) {
    processor_rounding under(fe);
    std::vector<loop_row> rows;
    binary32 ordinary = 0, kahan_s = 0, kahan_c = 0;
    double wide = 0;
    binary128 exact = 0;
    std::int64_t last_change = 0, i = 1;
    for (const std::int64_t end : ends) {
        for (; i <= end; ++i) {
            const double magnitude = to_bfloat16(1.0 / to_bfloat16(static_cast<double>(i)));
            const auto x = static_cast<binary32>(alternating && i % 2 == 0 ? -magnitude : magnitude);
            const binary32 before = ordinary;
            ordinary = ordinary + x;
            if (ordinary != before || i == 1) last_change = i;
            const binary32 y = x - kahan_c;
            const binary32 t = kahan_s + y;
            kahan_c = (t - kahan_s) - y;
            kahan_s = t;
            wide = wide + static_cast<double>(x);
            exact += static_cast<binary128>(x);
        }
        const auto exact_value = static_cast<double>(exact);
        rows.push_back({ordinary, kahan_s, static_cast<binary32>(wide), static_cast<binary32>(exact_value), exact_value,
                        last_change});
    }
    return rows;
}

// The harmonic series' (and the alternating one's) bfloat16 terms summed in
// binary32, to nearest and in the directed modes: the ordinary sum, Kahan's,
// the wider sum (binary64) rounded once, the exact sum and the reference,
// decade by decade; and the ordinary sum's last change.
TEST(Accumulate, Bfloat16TermsIntoBinary32AgainstALoop) {
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n6 F\n";
    std::ofstream(dir.path() / "a.dat") << "Alternating\n6 F\n";
    struct mode_case {
        const char* name;
        int fe;
        int decades;
    };
    for (const mode_case m : {mode_case{"nearest", FE_TONEAREST, 6}, mode_case{"toward-zero", FE_TOWARDZERO, 5},
                              mode_case{"up", FE_UPWARD, 5}, mode_case{"down", FE_DOWNWARD, 5}}) {
        for (const bool alternating : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (alternating ? " alternating" : " harmonic"));
            const child_result r =
                run_compare(dir, {alternating ? "a.dat" : "h.dat", "--format", "bfloat16", "--accumulate", "binary32",
                                  "--rounding", m.name, "--decades", std::to_string(m.decades), "--csv", "-"});
            ASSERT_EQ(r.exit_status, 0) << r.err;
            const auto records = read_csv(r.out);
            ASSERT_EQ(records.size(), static_cast<std::size_t>(m.decades) + 1);
            const auto& header = records[0];
            std::vector<std::int64_t> ends;
            for (std::size_t k = 1; k < records.size(); ++k) ends.push_back(std::stoll(records[k][2]));
            const std::vector<loop_row> want = bfloat16_into_binary32(alternating, m.fe, ends);
            for (std::size_t k = 1; k < records.size(); ++k) {
                SCOPED_TRACE(records[k][2] + " terms");
                const loop_row& w = want[k - 1];
                EXPECT_EQ(number(field(header, records[k], "ordinary_value")), w.ordinary);
                EXPECT_EQ(std::stoll(field(header, records[k], "ordinary_last_change")), w.last_change);
                EXPECT_EQ(number(field(header, records[k], "kahan_value")), w.kahan);
                EXPECT_EQ(number(field(header, records[k], "binary64_value")), w.wide);
                // The exact sum's digits end.
                EXPECT_EQ(number(records[k][3]), w.exact);
                EXPECT_EQ(number(field(header, records[k], "rounded_exact_value")), w.reference);
                EXPECT_EQ(field(header, records[k], "format"), "binary32");
                EXPECT_EQ(field(header, records[k], "terms_format"), "bfloat16");
            }
        }
    }
    // The heading says both formats.
    const child_result t = run_compare(dir, {"h.dat", "--format", "bfloat16", "--accumulate", "binary32"});
    EXPECT_TRUE(t.out.starts_with("sumerr-compare: harmonic series 1/i, 6 decades (data file h.dat), bfloat16 terms "
                                  "summed in binary32\n"))
        << t.out;
}

// --accumulate naming the terms' own format changes nothing: every output
// byte for byte, for series, lists, --values, the CSV and --until-it-stops.
TEST(Accumulate, TheTermsOwnFormatIsNoAccumulate) {
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n5 F\n";
    std::ofstream(dir.path() / "l.dat") << "List\n4 F\n100 0.1 -100 3.3\n";
    std::ofstream(dir.path() / "v.txt") << "0.1 0.2 -0.3 1e-3\n";
    for (const char* format : {"binary32", "binary16", "bfloat16", "binary64", "e4m3", "custom:9,-20,20"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"h.dat"}, {"l.dat"}, {"--values", "v.txt"}, {"h.dat", "--csv", "-"},
              {"h.dat", "--decades", "11", "--until-it-stops"}}) {
            SCOPED_TRACE(std::string(format) + " " + args[0]);
            std::vector<std::string> plain = args, same = args;
            plain.insert(plain.end(), {"--format", format});
            same.insert(same.end(), {"--format", format, "--accumulate", format});
            const child_result a = run_compare(dir, plain);
            const child_result b = run_compare(dir, same);
            EXPECT_EQ(a.exit_status, 0) << a.err;
            EXPECT_EQ(b.exit_status, a.exit_status);
            EXPECT_EQ(b.out, a.out);
            EXPECT_EQ(b.err, a.err);
        }
    }
}

// The series of one format's terms summed in another by runs (the terms'
// runs) against every term through every method, byte for byte: the plain
// path of --term-by-term.
TEST(Accumulate, RunsAgainstThePlainPath) {
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n6 F\n";
    std::ofstream(dir.path() / "a.dat") << "Alternating\n6 F\n";
    for (const auto& [terms, sums] : {std::pair{"bfloat16", "binary32"}, std::pair{"e4m3", "binary16"},
                                      std::pair{"tf32", "binary64"}, std::pair{"e5m2", "custom:9,-20,20"}}) {
        for (const char* file : {"h.dat", "a.dat"}) {
            SCOPED_TRACE(std::string(terms) + " into " + sums + ", " + file);
            const child_result fast = run_compare(dir, {file, "--format", terms, "--accumulate", sums, "--csv", "-"});
            const child_result plain =
                run_compare(dir, {file, "--format", terms, "--accumulate", sums, "--csv", "-", "--term-by-term"});
            ASSERT_EQ(fast.exit_status, 0) << fast.err;
            EXPECT_EQ(fast.out, plain.out);
        }
    }
    // The runs in the deterministic modes: the terms' runs by bisection, the
    // methods' stretches, the wider sums stepped (their walks are to nearest).
    std::ofstream(dir.path() / "h5.dat") << "Armonic\n5 F\n";
    for (const auto& [terms, sums] : {std::pair{"bfloat16", "binary32"}, std::pair{"e4m3", "custom:6,-9,8"}}) {
        for (const char* mode : {"toward-zero", "up", "odd"}) {
            SCOPED_TRACE(std::string(terms) + " into " + sums + ", " + mode);
            const std::vector<std::string> args = {"h5.dat", "--format", terms, "--accumulate", sums, "--rounding",
                                                   mode, "--methods", "all", "--csv", "-"};
            std::vector<std::string> plain = args;
            plain.push_back("--term-by-term");
            const child_result fast = run_compare(dir, args);
            ASSERT_EQ(fast.exit_status, 0) << fast.err;
            EXPECT_EQ(fast.out, run_compare(dir, plain).out);
        }
    }
}

// A list read in the terms' format and summed in the accumulate format: the
// values are those of the terms' format (1.0004882813 is binary16's
// 1.0009765625), the sums binary32's.
TEST(Accumulate, ListsInTheTermsFormat) {
    temp_folder dir;
    std::ofstream(dir.path() / "l.dat") << "List\n3 F\n1.0004882813 65519 -1\n";
    const child_result r = run_compare(dir, {"l.dat", "--format", "binary16", "--accumulate", "binary32", "--csv", "-"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const auto records = read_csv(r.out);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][3], "65504.0009765625");
    EXPECT_EQ(field(records[0], records[1], "ordinary_value"), "65504");  // 65505.0009765625 - 1 in binary32
    EXPECT_EQ(field(records[0], records[1], "rounded_exact_value"), "65504");
}

TEST(Accumulate, UsageErrors) {
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n2 F\n";
    struct usage_case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const usage_case& u : std::vector<usage_case>{
             {{"h.dat", "--accumulate", "bfloat16"},
              "--accumulate bfloat16 does not hold every value of the terms' format binary32: it needs at least as "
              "many bits, as small a subnormal spacing and as large a range"},
             {{"h.dat", "--format", "binary16", "--accumulate", "bfloat16"},
              "--accumulate bfloat16 does not hold every value of the terms' format binary16: it needs at least as "
              "many bits, as small a subnormal spacing and as large a range"},
             {{"h.dat", "--format", "e4m3", "--accumulate", "custom:4,-5,8"},
              "--accumulate the custom format does not hold every value of the terms' format e4m3: it needs at least "
              "as many bits, as small a subnormal spacing and as large a range"},
             {{"h.dat", "--format", "custom:5,-3,3", "--accumulate", "custom:11,-14,15"},
              "--format and --accumulate name two custom formats: one custom format a run"},
             {{"h.dat", "--accumulate", "binary64", "--accumulate", "binary64"}, "--accumulate is given twice"},
             {{"h.dat", "--accumulate", "binary8"},
              "--accumulate takes binary16, bfloat16, binary32, binary64, e4m3, e5m2, tf32 or custom:P,EMIN,EMAX"},
             {{"h.dat", "--accumulate", "custom:30,-14,15"},
              "--accumulate custom:P,EMIN,EMAX needs three whole numbers: the precision P from 2 to 25, EMIN from "
              "P - 1022 to 0, EMAX from 0 to 1022 (P = 30: binary64, which holds the values, has 2P + 2 bits for P "
              "up to 25 only)"},
             {{"--generate", "5", "--condition", "10", "--accumulate", "binary64", "new.dat"},
              "--generate writes binary32 values: no --accumulate with it"},
             {{"--condition-sweep", "2", "--accumulate", "binary64"},
              "--condition-sweep sums binary32 lists in binary32: no --accumulate with it"},
         }) {
        SCOPED_TRACE(u.message);
        expect_usage_error(dir, u.args, u.message);
    }
    // A custom format on both sides with the same facts is one format; e4m3
    // into e5m2 is refused (3 bits), into custom:4,-6,8 taken (its NaN needs
    // no infinity).
    for (const std::vector<std::string>& good :
         {std::vector<std::string>{"h.dat", "--format", "custom:5,-3,3", "--accumulate", "custom:5,-3,3"},
          {"h.dat", "--format", "e4m3", "--accumulate", "custom:4,-6,8"},
          {"h.dat", "--format", "custom:5,-3,3", "--accumulate", "binary32"}}) {
        const child_result g = run_compare(dir, good);
        EXPECT_EQ(g.exit_status, 0) << good[2] << " " << good[4] << g.err;
    }
}

}  // namespace
