// The 8-bit formats, tf32 and the custom formats: every encoding of e4m3 and
// e5m2 decoded, kept by the rounding and printed; the sums and differences
// of every pair of them, and of samples of tf32 and of custom formats up to
// 25 bits, against exact rationals (format_rationals.py, Python's
// fractions); the custom rounding by bits against the rounding in binary64
// arithmetic; the series' stopping points against a plain loop of exact
// rationals; custom:11,-14,15 and custom:8,-126,127 against binary16 and
// bfloat16, the programs' whole outputs byte for byte; the usage errors.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/formats/custom_format.h"
#include "compare/formats/format_encoding.h"
#include "compare/formats/narrow_rounding.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/format_rounding.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/zero_series_terms.h"
#include "compare/output/number_text.h"
#include "compare/rows/format_comparison.h"
#include "compare/shortcuts/frame_walk.h"
#include "support/child_process.h"
#include "support/npy_file.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

bool same_value(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The custom format of `text`, set for the arithmetic of this process.
format_facts set_custom(const std::string& text) {
    const custom_format_parse parsed = parse_custom_format(text);
    EXPECT_EQ(parsed.error, "") << text;
    set_custom_format(parsed.facts);
    return custom_format_traits();
}

// The format's facts as format_rationals.py takes them.
std::string facts_fields(const format_facts& f) {
    return std::to_string(f.precision) + " " + std::to_string(f.min_exponent) + " " + std::to_string(f.max_exponent) +
           " " + (f.infinities ? "1" : "0");
}

constexpr rounding_mode deterministic_modes[] = {rounding_mode::nearest_even, rounding_mode::toward_zero,
                                                 rounding_mode::upward, rounding_mode::downward, rounding_mode::to_odd};

// A line of format_rationals.py --sums: the facts, the mode, a and b, and
// their sum and difference in the format's arithmetic in that mode.
template <number_format Format>
std::string pair_line(const format_facts& f, rounding_mode mode, double a, double b) {
    return with_mode(mode, [&](auto m) -> std::string {
        if constexpr (is_stochastic(decltype(m)::value)) {
            return "";
        } else {
            using F = arithmetic_in<Format, decltype(m)::value>;
            const auto x = static_cast<typename F::value>(a), y = static_cast<typename F::value>(b);
            return facts_fields(f) + " " + name_of(mode) + " " + hex(x) + " " + hex(y) + " " + hex(add<F>(x, y)) +
                   " " + hex(sub<F>(x, y)) + "\n";
        }
    });
}

// format_rationals.py with `args`: its output, and its status checked.
std::string rationals(const std::vector<std::string>& args) {
    const std::string python = program_on_path("python3");
    if (python.empty()) return "no python3";
    child_setup setup;
    setup.args = {python, std::string(SUMERR_SOURCE_DIR) + "/tests/compare/formats/format_rationals.py"};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.timeout_seconds = 300;
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 0) << r.err << r.out;
    return r.out;
}

// Every pattern of the 8-bit formats: the numbers, the infinities and the
// NaNs where the conventions put them; each number kept by both roundings
// (from binary64 and from binary32), its pattern given back, its text read
// back to it; the largest and smallest numbers.
template <class F>
void check_every_encoding(int nans, int infinities, double largest, double smallest) {
    const format_traits t = F::policy.facts();
    SCOPED_TRACE(t.name);
    int nan_count = 0, infinity_count = 0;
    std::set<std::uint64_t> values;
    double most = 0, least = INFINITY;
    for (std::uint64_t w = 0; w < 256; ++w) {
        const double v = decoded_value(t, w);
        if (std::isnan(v)) {
            ++nan_count;
            if (!t.infinities) {
                EXPECT_EQ(w & 0x7f, 0x7fu) << w;  // S.1111.111
            }
            continue;
        }
        if (std::isinf(v)) {
            ++infinity_count;
            EXPECT_EQ(encoding_of(t, v), w);
            continue;
        }
        values.insert(std::bit_cast<std::uint64_t>(v));
        EXPECT_TRUE(same_value(round_double_to<F::policy>(v), v)) << w;
        EXPECT_TRUE(same_value(F::round(static_cast<binary32>(v)), v)) << w;
        EXPECT_EQ(encoding_of(t, v), w) << v;
        const std::string text = format_text(v, F::format);
        EXPECT_TRUE(same_value(round_double_to<F::policy>(std::strtod(text.c_str(), nullptr)), v)) << text;
        if (std::fabs(v) > most) most = std::fabs(v);
        if (v > 0 && v < least) least = v;
    }
    EXPECT_EQ(nan_count, nans);
    EXPECT_EQ(infinity_count, infinities);
    EXPECT_EQ(values.size(), 256u - static_cast<unsigned>(nans + infinities));
    EXPECT_EQ(most, largest);
    EXPECT_EQ(most, t.largest_finite());
    EXPECT_EQ(least, smallest);
    // Every binary32 value of a sample rounds to one of the numbers, or
    // beyond the range to what an overflow makes.
    for (std::uint64_t i = 0; i < (std::uint64_t{1} << 32); i += 65537) {
        const auto x = std::bit_cast<binary32>(static_cast<std::uint32_t>(i));
        const double r = F::round(x);
        if (std::isnan(x) || (std::isinf(r) && t.infinities) || (std::isnan(r) && !t.infinities)) continue;
        EXPECT_TRUE(values.count(std::bit_cast<std::uint64_t>(r)) != 0) << std::hexfloat << x << " gave " << r;
    }
}

TEST(EightBitFormats, EveryEncoding) {
    check_every_encoding<e4m3_arithmetic>(2, 0, 448, 0x1p-9);
    check_every_encoding<e5m2_arithmetic>(6, 2, 57344, 0x1p-16);
    // The texts: 3 and 2 significant digits.
    EXPECT_EQ(format_text(448, number_format::e4m3), "448");
    EXPECT_EQ(format_text(0x1p-9, number_format::e4m3), "0.00195");
    EXPECT_EQ(format_text(0.875, number_format::e5m2), "0.88");
    EXPECT_EQ(format_text(57344, number_format::e5m2), "5.7e+04");
    EXPECT_EQ(format_text(NAN, number_format::e4m3), "nan");
}

// e4m3's overflow is its NaN: 464, halfway between 448 and the 480 it does
// not have, goes to the even 448; just above, NaN; so is any binary32 value
// beyond, infinities too. e5m2 overflows to infinity at 61440.
TEST(EightBitFormats, Overflow) {
    struct landmark {
        binary32 (*rounding)(binary32);
        binary32 x, want;
    };
    const auto e4m3 = round_binary32_to<e4m3_nearest>;
    const auto e5m2 = round_binary32_to<e5m2_nearest>;
    for (const landmark& l : std::vector<landmark>{{e4m3, 448, 448},
                                                   {e4m3, 463.9f, 448},
                                                   {e4m3, 464, 448},
                                                   {e4m3, 464.1f, NAN},
                                                   {e4m3, 1e30f, NAN},
                                                   {e4m3, INFINITY, NAN},
                                                   {e4m3, 0x1p-10f, 0},
                                                   {e4m3, 0x1.01p-10f, 0x1p-9f},
                                                   {e5m2, 61439, 57344},
                                                   {e5m2, 61440, INFINITY},
                                                   {e5m2, 0x1p-17f, 0}}) {
        EXPECT_TRUE(same_value(l.rounding(l.x), l.want)) << l.x;
        EXPECT_TRUE(same_value(l.rounding(-l.x), -l.want)) << l.x;
    }
    EXPECT_TRUE(std::isnan(round_to_narrow_format<rounding_mode::nearest_even>(470.0, e4m3_facts)));
    EXPECT_EQ(round_to_narrow_format<rounding_mode::nearest_even>(-460.0, e4m3_facts), -448);
}

// The sum and the difference of every pair of patterns of e4m3 and e5m2
// (NaNs and infinities too), and of custom:3,-14,15 (e5m2's facts, held in
// binary64 by the custom arithmetic), against exact rationals, in every mode
// that draws nothing: to nearest by one operation of the holding type
// rounded once, in the others by the exact result's own rounding (e4m3's
// overflow the mode's: NaN toward its missing infinity, else 448).
TEST(FormatArithmetic, EveryPairOfEightBitValuesAgainstExactRationals) {
    std::string lines;
    const auto add_pairs = [&lines]<number_format Format>(std::integral_constant<number_format, Format>,
                                                          const format_facts& f, const format_facts& patterns) {
        for (const rounding_mode mode : deterministic_modes)
            for (std::uint64_t i = 0; i < 256; ++i)
                for (std::uint64_t j = 0; j < 256; ++j)
                    lines += pair_line<Format>(f, mode, decoded_value(patterns, i), decoded_value(patterns, j));
    };
    add_pairs(std::integral_constant<number_format, number_format::e4m3>{}, e4m3_facts, e4m3_facts);
    add_pairs(std::integral_constant<number_format, number_format::e5m2>{}, e5m2_facts, e5m2_facts);
    add_pairs(std::integral_constant<number_format, number_format::custom>{}, set_custom("custom:3,-14,15"), e5m2_facts);
    temp_folder dir;
    EXPECT_EQ(rationals({"--sums", dir.write("sums.txt", lines)}), "");
}

// Random numbers of wider formats, from the subnormals to the overflow and
// close to each other (cancellation, ties): tf32 in binary32, custom
// formats up to 25 bits in binary64, where the double rounding is nearest
// its limit; in every mode that draws nothing.
TEST(FormatArithmetic, SampledPairsOfWiderFormatsAgainstExactRationals) {
    std::mt19937_64 rng(20270131);
    std::string lines;
    const auto value = [&rng](const format_facts& f) {
        const int e = f.min_exponent - 2 + static_cast<int>(rng() % static_cast<std::uint64_t>(f.max_exponent - f.min_exponent + 4));
        const double significand = 1 + std::ldexp(static_cast<double>(rng() >> 11), -53);
        const double v = round_to_narrow_format<rounding_mode::nearest_even>(std::ldexp(significand, e), f);
        return rng() % 2 != 0 ? -v : v;
    };
    const auto add_pairs = [&]<number_format Format>(std::integral_constant<number_format, Format>, const format_facts& f) {
        for (int k = 0; k < 6000; ++k) {
            const double a = value(f);
            double b = value(f);
            // A third of them close to a: sums that cancel, ties of either parity.
            if (k % 3 == 0) b = round_to_narrow_format<rounding_mode::nearest_even>(
                -a * (1 + std::ldexp(static_cast<double>(rng() % 64), -f.precision - 1)), f);
            for (const rounding_mode mode : deterministic_modes) lines += pair_line<Format>(f, mode, a, b);
        }
    };
    add_pairs(std::integral_constant<number_format, number_format::tf32>{}, tf32_facts);
    for (const char* custom : {"custom:25,-997,1022", "custom:25,-60,60", "custom:12,-20,10", "custom:2,-3,3"})
        add_pairs(std::integral_constant<number_format, number_format::custom>{}, set_custom(custom));
    temp_folder dir;
    EXPECT_EQ(rationals({"--sums", dir.write("sums.txt", lines)}), "");
}

// The custom format's rounding by the bits of a binary64 value against the
// rounding in binary64 arithmetic (narrow_rounding.h): values spread over
// the range with every kind of dropped part, ties, the subnormals and the
// overflow.
TEST(FormatArithmetic, CustomRoundingByBitsAgainstBinary64Arithmetic) {
    std::mt19937_64 rng(20270201);
    for (const char* custom : {"custom:25,-997,1022", "custom:11,-14,15", "custom:2,-1020,0", "custom:17,-40,3"}) {
        SCOPED_TRACE(custom);
        const format_facts f = set_custom(custom);
        std::int64_t wrong = 0;
        for (int k = 0; k < 200000; ++k) {
            const int e = f.min_exponent - f.precision - 3 + static_cast<int>(rng() % static_cast<std::uint64_t>(
                                                                 f.max_exponent - f.min_exponent + f.precision + 6));
            std::uint64_t bits = rng() >> 11;
            if (k % 4 == 0) bits &= ~((std::uint64_t{1} << (52 - f.precision)) - 1);  // ties and exact values
            const double x = std::ldexp(1 + std::ldexp(static_cast<double>(bits), -53), e) * (k % 2 != 0 ? -1 : 1);
            const double by_bits = round_to_custom<custom_nearest>(x);
            const double plain = round_to_narrow_format<rounding_mode::nearest_even>(x, f);
            if (!same_value(by_bits, plain) && ++wrong < 5) ADD_FAILURE() << std::hexfloat << x << ": " << by_bits << ", " << plain;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// binary64_walk_up against its plain steps, from sums across binades and
// terms down to below a spacing, ties included.
TEST(FormatArithmetic, Binary64WalkUpAgainstItsPlainSteps) {
    for (const double d : {1.0, 1.5, 0x1.fffffffffffffp0, 7.0859375, 0x1p-1000, 1e300})
        for (const double x : {1e-3, 0x1p-52, 0x1.8p-52, 0x1p-53, 0x1.0000000000001p-53, 3.3e-9, 0.7})
            for (const std::int64_t count : {std::int64_t{1}, std::int64_t{1000}, std::int64_t{3000000}}) {
                double walked = d;
                const std::int64_t taken = binary64_walk_up(walked, x, count);
                ASSERT_LE(taken, count);
                double plain = d;
                for (std::int64_t i = 0; i < taken; ++i) plain = plain + x;
                EXPECT_EQ(walked, plain) << std::hexfloat << d << " + " << x << " x " << taken;
            }
}

// The series' ordinary sum in each format, to its stopping point (or its
// NaN terms), as a plain loop of exact rationals gives it: the rows and the
// program's --until-it-stops.
TEST(FormatSeries, StoppingPointsAgainstAPlainLoop) {
    struct format_case {
        const char* name;
        std::int32_t decades;  // the rows checked; the loop runs to 10^decades terms
    };
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n1 F\n";
    for (const format_case& c : {format_case{"e4m3", 3}, format_case{"e5m2", 3}, format_case{"tf32", 4},
                                 format_case{"custom:16,-30,30", 5}, format_case{"custom:6,-2,9", 3}}) {
        SCOPED_TRACE(c.name);
        number_format format = number_format::custom;
        format_facts facts{};
        if (format_named(c.name, format)) {
            facts = traits_of(format);
        } else {
            facts = set_custom(c.name);
        }
        std::int64_t n = 1;
        for (int k = 0; k < c.decades; ++k) n *= 10;
        const std::string loop = rationals({"--series", std::to_string(facts.precision), std::to_string(facts.min_exponent),
                                            std::to_string(facts.max_exponent), facts.infinities ? "1" : "0",
                                            std::to_string(n)});
        long long last = 0;
        char value[64] = "";
        ASSERT_EQ(std::sscanf(loop.c_str(), "%lld %63s", &last, value), 2) << loop;
        const double want = std::strtod(value, nullptr);
        const comparison_row row = compare_series_in(format, c.decades, false).back();
        EXPECT_TRUE(same_value(row.of(method::ordinary), want)) << row.of(method::ordinary) << " " << want;
        EXPECT_EQ(row.ordinary_changed, last);
        const child_result r = run_compare(dir, {"h.dat", "--format", c.name, "--decades", std::to_string(c.decades),
                                                 "--until-it-stops", "--csv", "-"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        const auto records = read_csv(r.out);
        ASSERT_FALSE(records.empty());
        const auto& header = records.front();
        const auto& stop = records.back();
        const auto field = [&](const char* name) {
            for (std::size_t i = 0; i < header.size(); ++i)
                if (header[i] == name) return stop[i];
            return std::string("(none)");
        };
        EXPECT_EQ(field("ordinary_last_change"), std::to_string(last));
        EXPECT_TRUE(same_value(std::strtod(field("ordinary_value").c_str(), nullptr), want)) << field("ordinary_value");
    }
}

// Where the terms end: e4m3's NaN from 465 (464 ties to 448), e5m2's 0 from
// 61440 (halfway to 2^16), a custom format's underflow before its overflow.
TEST(FormatSeries, WhereTheTermsEnd) {
    struct end_case {
        arithmetic_policy policy;
        std::int64_t first;
        series_term_end why;
    };
    for (const end_case& c : {end_case{e4m3_nearest, 465, series_term_end::no_number},
                              end_case{e5m2_nearest, 61440, series_term_end::infinite_index},
                              end_case{binary16_nearest, 65520, series_term_end::infinite_index}}) {
        const series_terms_end end = series_terms_end_of(c.policy);
        EXPECT_EQ(end.first, c.first);
        EXPECT_EQ(end.why, c.why);
        const auto term = [&](std::int64_t i) {
            return with_arithmetic_of(c.policy.format, [i](auto f) -> double { return format_series_term<decltype(f)>(i, false); });
        };
        EXPECT_TRUE(term(c.first - 1) > 0) << c.first;
        EXPECT_FALSE(term(c.first) > 0) << c.first;
        EXPECT_FALSE(term(c.first + 12345) > 0) << c.first;
    }
    set_custom("custom:6,-2,9");  // 2^(p - e_min) = 2^8 within the range: 1/F(i) is 0 from 254 on
    const series_terms_end end = series_terms_end_of(custom_nearest);
    EXPECT_EQ(end.first, 254);
    EXPECT_EQ(end.why, series_term_end::underflow);
    EXPECT_GT(format_series_term<custom_arithmetic>(253, false), 0);
    EXPECT_EQ(format_series_term<custom_arithmetic>(254, false), 0);
    EXPECT_EQ(series_terms_end_of(tf32_nearest).why, series_term_end::none);
}

// The table with its legends' continuation lines (18 blanks in) joined to
// the line before.
std::string unwrapped(const std::string& text) {
    const std::string break_at = "\n" + std::string(18, ' ');
    std::string joined;
    std::size_t from = 0;
    for (std::size_t at = text.find(break_at); at != std::string::npos; at = text.find(break_at, from)) {
        joined.append(text, from, at - from).push_back(' ');
        from = at + break_at.size();
    }
    return joined.append(text, from, std::string::npos);
}

// A custom format with a named format's facts is that format: every output
// of the program the same, byte for byte, but for the format's name, in
// every rounding mode.
TEST(CustomFormats, TheNamedFormatsByTheirFacts) {
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n6 F\n";
    std::ofstream(dir.path() / "a.dat") << "Alternating series\n6 F\n";
    std::ofstream(dir.path() / "l.dat") << "List\n6 F\n1e4 0.1 -1e4 3.3 1.0004882813 -0.25\n";
    std::ofstream(dir.path() / "v.txt") << "# values\n65519 0.5 1e-7 -3 2.5e-5\n1.0039062501\n";
    const std::vector<std::vector<std::string>> runs = {
        {"h.dat"}, {"a.dat"}, {"l.dat"}, {"--values", "v.txt"}, {"h.dat", "--csv", "-"},
        {"a.dat", "--csv", "-"}, {"l.dat", "--csv", "-"}, {"h.dat", "--decades", "11", "--until-it-stops"},
        {"h.dat", "--methods", "kahan,pairwise"},
        // Every mode's rounding from the facts alone: the named format's own
        // path and the custom one's give the same numbers.
        {"a.dat", "--rounding", "toward-zero", "--csv", "-"}, {"l.dat", "--rounding", "up", "--csv", "-"},
        {"--values", "v.txt", "--rounding", "down"}, {"l.dat", "--rounding", "stochastic", "--random-bits", "5"},
        {"h.dat", "--rounding", "odd"},
        // (Not numpy's sum, nor its legend's line: binary16's chunks are
        // binary32's there, as numpy sums its float16, a custom format's
        // its own.)
        {"a.dat", "--rounding", "stochastic-equal", "--seed", "9", "--methods", "kahan,blocked:5,pairwise"}};
    for (const auto& [custom, named] : {std::pair{"custom:11,-14,15", "binary16"}, std::pair{"custom:8,-126,127", "bfloat16"}}) {
        for (const auto& args : runs) {
            SCOPED_TRACE(std::string(custom) + " " + args[0] + (args.size() > 1 ? " " + args[1] : ""));
            std::vector<std::string> with_custom = args, with_named = args;
            with_custom.insert(with_custom.end(), {"--format", custom});
            with_named.insert(with_named.end(), {"--format", named});
            const child_result c = run_compare(dir, with_custom);
            const child_result n = run_compare(dir, with_named);
            ASSERT_EQ(c.exit_status, 0) << c.err;
            EXPECT_EQ(c.exit_status, n.exit_status);
            // The CSV quotes the name, which holds commas.
            std::string out = c.out;
            std::string quoted(custom);
            quoted.insert(quoted.begin(), '"');
            quoted.push_back('"');
            for (const std::string& name : {quoted, std::string(custom)})
                for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name, at))
                    out.replace(at, name.size(), named);
            // A mode's legend is wrapped around the name where it stands, so
            // its lines break elsewhere: its words are the same.
            const bool mode_legend = std::find(args.begin(), args.end(), "--rounding") != args.end();
            EXPECT_EQ(mode_legend ? unwrapped(out) : out, mode_legend ? unwrapped(n.out) : n.out);
            if (args.back() == "-") {
                const auto records = read_csv(c.out);
                ASSERT_GE(records.size(), 2u);
                EXPECT_EQ(records[1].back(), custom);
                EXPECT_EQ(records[1].size(), records[0].size());
            }
            EXPECT_EQ(c.err, n.err);
        }
    }
}

// Every custom format the arithmetic's proofs do not cover, and every text
// that is no format, is a usage error that says so.
TEST(CustomFormats, UsageErrors) {
    const std::string usage = "sumerr-compare: --format custom:P,EMIN,EMAX needs three whole numbers: the precision P "
                              "from 2 to 25, EMIN from P - 1022 to 0, EMAX from 0 to 1022";
    const std::string help = " (sumerr-compare --help shows the usage)\n";
    struct error_case {
        const char* format;
        std::string why;
    };
    for (const error_case& c : std::vector<error_case>{
             {"custom:1,-14,15", " (P = 1: a tie needs a neighbour of even significand)"},
             {"custom:26,-14,15", " (P = 26: binary64, which holds the values, has 2P + 2 bits for P up to 25 only)"},
             {"custom:11,1,15", " (1 must be a normal number: EMIN <= 0 <= EMAX)"},
             {"custom:11,-14,-1", " (1 must be a normal number: EMIN <= 0 <= EMAX)"},
             {"custom:11,-1012,15", " (beyond binary64's normal range, which holds the values and their roundings)"},
             {"custom:11,-14,1023", " (beyond binary64's normal range, which holds the values and their roundings)"},
             {"custom:11,-14", ""},
             {"custom:11,-14,15,", ""},
             {"custom:+11,-14,15", ""},
             {"custom:a,-14,15", ""},
             {"custom:", ""},
             {"custom:11,,15", ""},
         }) {
        SCOPED_TRACE(c.format);
        temp_folder dir;
        std::ofstream(dir.path() / "h.dat") << "Armonic\n2 F\n";
        const child_result r = run_compare(dir, {"h.dat", "--format", c.format});
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage + c.why + help);
    }
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n2 F\n";
    const child_result r = run_compare(dir, {"h.dat", "--format", "e4m4"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "sumerr-compare: --format takes binary16, bfloat16, binary32, binary64, e4m3, e5m2, tf32 or "
                     "custom:P,EMIN,EMAX" + help);
    // The least and the largest limits are formats.
    for (const char* good : {"custom:2,-1020,0", "custom:25,-997,1022", "custom:011,-014,15"}) {
        const child_result g = run_compare(dir, {"h.dat", "--format", good});
        EXPECT_EQ(g.exit_status, 0) << good << g.err;
    }
    const child_result named = run_compare(dir, {"h.dat", "--format", "custom:011,-014,15"});
    EXPECT_NE(named.out.find(", summed in custom:11,-14,15\n"), std::string::npos) << named.out;
}

// --values in e4m3: a text list each rounded once from its decimal, a
// value beyond 448 (and the tie at 464 short of it) where it belongs; a
// .npy file of float32 values rounded once into the format, with the note
// that says so.
TEST(FormatValues, EightBitValuesFromTextAndNpy) {
    temp_folder dir;
    dir.write("ok.txt", "464 -0.3 1e-3 240\n");
    const child_result ok = run_compare(dir, {"--values", "ok.txt", "--format", "e4m3", "--csv", "-"});
    ASSERT_EQ(ok.exit_status, 0) << ok.err;
    const auto rows = read_csv(ok.out);
    ASSERT_EQ(rows.size(), 2u);
    // 448 - 0.3125 + 0.001953125 + 240 exactly: 464 ties to the even 448,
    // 1e-3 lies above half the smallest subnormal 2^-9.
    EXPECT_EQ(rows[1][3], "687.689453125");
    dir.write("big.txt", "1\n465\n");
    const child_result big = run_compare(dir, {"--values", "big.txt", "--format", "e4m3"});
    EXPECT_EQ(big.exit_status, 64);
    EXPECT_EQ(big.err, "sumerr-compare: big.txt line 2: '465' is beyond the range of e4m3\n");
    const std::vector<std::uint32_t> floats = {std::bit_cast<std::uint32_t>(0.1f), std::bit_cast<std::uint32_t>(3.0f),
                                               std::bit_cast<std::uint32_t>(-100.0f)};
    dir.write("f.npy", npy_file(dictionary("<f4", "(3,)"), data_of(floats)));
    const child_result npy = run_compare(dir, {"--values", "f.npy", "--format", "e4m3", "--csv", "-"});
    ASSERT_EQ(npy.exit_status, 0) << npy.err;
    EXPECT_NE(npy.err.find("each rounded once to e4m3 (to nearest, ties to even): 2 of 3 changed"), std::string::npos)
        << npy.err;
    const auto npy_rows = read_csv(npy.out);
    ASSERT_EQ(npy_rows.size(), 2u);
    EXPECT_EQ(npy_rows[1][3], "-92.8984375");  // 0.1015625 + 3 - 96 (100 ties to the even 96)
}

}  // namespace
