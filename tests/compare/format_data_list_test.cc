// A data file's own list in binary16, bfloat16 and binary64: sumerr-compare
// run on real files, each value's decimal rounded once to the format. The
// expected values come from strtod and a rounding of the binary64 encoding
// written here, used only where strtod's result is no halfway point of the
// format (there the decimal lies on the same side of every halfway point as
// strtod's result: those points are binary64 numbers, which rounding to
// nearest never crosses); a halfway point needs a value given by hand.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary128_library.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

struct format_case {
    const char* name;
    int precision;
    int min_exponent;
    int max_exponent;
};

constexpr format_case binary16{"binary16", 11, -14, 15};
constexpr format_case bfloat16{"bfloat16", 8, -126, 127};
constexpr format_case binary64{"binary64", 53, -1022, 1023};
constexpr format_case e4m3{"e4m3", 4, -6, 8};
constexpr format_case e5m2{"e5m2", 3, -14, 15};
constexpr format_case tf32{"tf32", 11, -126, 127};
constexpr format_case custom25{"custom:25,-100,100", 25, -100, 100};

// d rounded to nearest, ties to even, to the format, from the integer
// significand and exponent of its encoding; `halfway` tells whether d lies
// exactly halfway between two numbers of the format.
double round_encoding(double d, const format_case& f, bool& halfway) {
    halfway = false;
    if (d == 0 || !std::isfinite(d)) return d;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) m |= std::uint64_t{1} << 52;
    const int scale = (biased == 0 ? 1 : biased) - 1075;  // d = m * 2^scale
    const int top = scale + static_cast<int>(std::bit_width(m)) - 1;
    const int lowest = std::max(top - f.precision + 1, f.min_exponent - f.precision + 1);
    const int drop = lowest - scale;
    std::uint64_t q = m;
    if (drop >= 54) {
        q = 0;  // m < 2^53: below half the spacing
    } else if (drop > 0) {
        const std::uint64_t rest = m & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        q = m >> drop;
        halfway = rest == half;
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    }
    const double r = std::ldexp(static_cast<double>(q), drop > 0 ? lowest : scale);
    if (r >= std::ldexp(1.0, f.max_exponent + 1)) return std::copysign(std::numeric_limits<double>::infinity(), d);
    return std::copysign(r, d);
}

// One value of a list: its text in the data file, the same number as strtod
// reads it (when the list's syntax differs), and its value in the format
// when that must be given by hand.
struct value_case {
    const char* text;
    const char* strtod_text = nullptr;
    std::optional<double> by_hand = std::nullopt;
};

double expected_value(const value_case& v, const format_case& f) {
    if (v.by_hand) return *v.by_hand;
    const double wide = std::strtod(v.strtod_text != nullptr ? v.strtod_text : v.text, nullptr);
    bool halfway = false;
    const double r = round_encoding(wide, f, halfway);
    EXPECT_FALSE(halfway) << v.text << " is a halfway point of " << f.name << " in binary64: give it by hand";
    return r;
}

// The exact sum of the list in `format`, as the CSV gives it (every digit),
// and the number of terms; the run must succeed.
struct list_result {
    binary128 exact = 0;
    std::string exact_text;
    std::string terms;
};

list_result compare_list(const temp_folder& dir, const std::string& body, int count, const char* format) {
    std::ofstream(dir.path() / "list.dat", std::ios::binary) << "list\n" << count << " F\n" << body;
    const child_result r = run_compare(dir, {"--format", format, "list.dat", "--csv", "-"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto csv = read_csv(r.out);
    if (csv.size() != 2 || csv[0].size() < 4 || csv[1].size() < 4 || csv[0][3] != "exact") {
        ADD_FAILURE() << "no CSV row: " << r.out;
        return {};
    }
    return {library_binary128(csv[1][3].c_str()), csv[1][3], csv[1][2]};
}

// Each value alone in a list of one: the exact sum is the value itself.
// Decimals that binary32 first would round onto a halfway point of the
// 16-bit format (then to the even neighbour) go to the side they lie on.
TEST(FormatDataList, EachValueRoundedOnceFromItsDecimal) {
    struct row {
        const format_case& format;
        value_case value;
    };
    const std::vector<row> rows = {
        // 1 + 2^-11 + 5e-11: binary32 holds it as 1 + 2^-11, halfway in binary16.
        {binary16, {"1.0004882813", nullptr, 1.0009765625}},
        // Rounded to binary64 it is the halfway point itself; the decimal is above.
        {binary16, {"1.00048828125000000000001", nullptr, 1.0009765625}},
        {binary16, {"1.00048828125", nullptr, 1.0}},           // a tie: to even
        {binary16, {"(2.0009765625, 7)", nullptr, 2.0}},      // a pair: its first part, a tie
        {binary16, {"0.1"}},
        {binary16, {"-65519.99"}},
        {binary16, {"3e-8"}},                                 // to the smallest subnormal, 2^-24
        {binary16, {"2.9802322387695312e-8", nullptr, 0.0}},  // just below 2^-25: to zero
        {binary16, {"1.5+3", "1.5e3"}},
        {binary16, {"15D-1", "15e-1"}},
        // 1 + 2^-8 + 1e-10: binary32 holds it as 1 + 2^-8, halfway in bfloat16.
        {bfloat16, {"1.0039062501", nullptr, 1.0078125}},
        {bfloat16, {"3.3895313892515355e38"}},                // the largest bfloat16
        {bfloat16, {"-1e-40"}},                               // a subnormal
        {bfloat16, {"0.1"}},
        {bfloat16, {"2.5q-1", "2.5e-1"}},
        {binary64, {"0.1"}},
        {binary64, {"9007199254740993"}},                     // 2^53 + 1: a tie, to even
        {binary64, {"1e39"}},                                 // beyond binary32, within binary64
        {binary64, {"-2e46"}},
        {binary64, {"0.30000000000000001665"}},
        {binary64, {"123456789012345678901234567890e-20"}},
        {binary64, {"-1.5d-20", "-1.5e-20"}},
        {binary64, {"2.5-1", "2.5e-1"}},
        {e4m3, {"448"}},
        {e4m3, {"464", nullptr, 448.0}},                      // halfway to the 480 it lacks: to the even 448
        {e4m3, {"463.99"}},
        {e4m3, {"0.0009765626"}},                             // just above half its smallest subnormal
        {e4m3, {"0.0009765625", nullptr, 0.0}},               // half of it: to the even 0
        {e4m3, {"-0.3"}},
        {e5m2, {"57343.9"}},
        {e5m2, {"1.125", nullptr, 1.0}},                      // a tie: to even
        {e5m2, {"1.1250001"}},
        {tf32, {"3.3895313892515355e38"}},                    // tf32's largest number
        {tf32, {"1.00048828125", nullptr, 1.0}},              // a tie: to even
        {tf32, {"1e-41"}},                                    // a subnormal
        {custom25, {"0.1"}},
        {custom25, {"1.0000000149011612", nullptr, 1.0}},     // 1 + 2^-26, a tie: to even
        {custom25, {"1e-40"}},                                // a subnormal: the spacing is 2^-124
    };
    temp_folder dir;
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.format.name) + " " + r.value.text);
        const double want = expected_value(r.value, r.format);
        const list_result got = compare_list(dir, std::string(r.value.text) + "\n", 1, r.format.name);
        EXPECT_EQ(got.exact, static_cast<binary128>(want)) << got.exact_text << ", expected " << testing::PrintToString(want);
    }
}

// What binary32 would give the two double-rounding decimals above: the even
// neighbour below, so the values taken once from the decimal really differ.
TEST(FormatDataList, Binary32FirstWouldRoundTheOtherWay) {
    bool halfway = false;
    EXPECT_EQ(round_encoding(static_cast<double>(std::strtof("1.0004882813", nullptr)), binary16, halfway), 1.0);
    EXPECT_TRUE(halfway);
    EXPECT_EQ(round_encoding(static_cast<double>(std::strtof("1.0039062501", nullptr)), bfloat16, halfway), 1.0);
    EXPECT_TRUE(halfway);
}

// A whole list in each format, with the reader's forms (records, CR LF, a
// repeat, a null, a pair across records, a slash): the exact sum of the
// values expected, computed in binary128 (exact: they span fewer than 113 bits).
TEST(FormatDataList, WholeListInEveryFormat) {
    const std::string body = "1.0004882813, 2*0.1\r\n,, (1.5,\n 2) 1.4+3 / 99\n";
    const std::vector<value_case> values = {{"1.0004882813"}, {"0.1"}, {"0.1"}, {"0"}, {"1.5"}, {"1400"}, {"0"}};
    temp_folder dir;
    for (const format_case* f : {&binary16, &bfloat16, &binary64}) {
        SCOPED_TRACE(f->name);
        binary128 want = 0;
        for (const value_case& v : values) {
            value_case c = v;
            // The one halfway case, by hand (see EachValueRoundedOnceFromItsDecimal).
            if (f == &binary16 && std::string(v.text) == "1.0004882813") c.by_hand = 1.0009765625;
            want += static_cast<binary128>(expected_value(c, *f));
        }
        const list_result got = compare_list(dir, body, 7, f->name);
        EXPECT_EQ(got.exact, want) << got.exact_text << ", expected about " << testing::PrintToString(static_cast<double>(want));
        EXPECT_EQ(got.terms, "7");
    }
}

// Every finite binary64 list is summed exactly, from the smallest
// subnormal to the largest number: the exact column is the sum itself.
TEST(FormatDataList, Binary64ListsOverTheWholeRange) {
    temp_folder dir;
    const list_result tiny = compare_list(dir, "1 1e-300\n", 2, "binary64");
    EXPECT_EQ(tiny.exact, static_cast<binary128>(1.0) + static_cast<binary128>(1e-300)) << tiny.exact_text;
    const list_result wide = compare_list(dir, "1e300 4.9e-324 -1e300 1.5\n", 4, "binary64");
    EXPECT_EQ(wide.exact, static_cast<binary128>(1.5) + static_cast<binary128>(4.9e-324)) << wide.exact_text;
}

// The last field of the table's line that begins with `label` (after its
// two blanks), or "" when there is none.
std::string last_field(const std::string& table, const std::string& label) {
    const std::size_t at = table.find("\n  " + label);
    if (at == std::string::npos) return "";
    const std::size_t end = table.find('\n', at + 1);
    const std::string line = table.substr(at + 1, end - at - 1);
    return line.substr(line.find_last_of(' ') + 1);
}

// The figures are formed exactly and rounded once: at the top of binary64's
// range, where S itself is beyond it, nothing overflowed and the condition
// number and the bounds are numbers; near 2^-1022 the bounds keep their
// fractions. The heading gives the wider format's bound with its floor.
TEST(FormatDataList, FiguresAtBothEndsOfBinary64) {
    struct figures_case {
        const char* list;
        int count;
        const char* title;  // the row's first line
        std::vector<std::pair<const char*, const char*>> bounds;  // method label, bound shown
        const char* running;                                       // the running bound shown
    };
    const figures_case cases[] = {
        {"1.5e308 -1.5e308 1.5e308 -1.4e308\n", 4,
         "4 values: exact sum 9.999999999999996118110017e+306, condition number 59\n",
         {{"ordinary", "1.6e+02"}, {"compensated", "0.89"}, {"Kahan", "~1.1e+02"}, {"SumK", "0.89"},
          {"wider", "0.89"}},
         "14"},
        {"1.3e-307 -1.2e-307 1e-320\n", 3,
         "3 values: exact sum 1.000000000000998910062516e-308, condition number 25\n",
         {{"ordinary", "11"}, {"compensated", "0.22"}, {"Kahan", "~11"}, {"SumK", "0.22"}, {"wider", "0.5"}},
         "0.45"},
    };
    temp_folder dir;
    for (const figures_case& c : cases) {
        SCOPED_TRACE(c.list);
        std::ofstream(dir.path() / "list.dat", std::ios::binary) << "list\n" << c.count << " F\n" << c.list;
        const child_result r = run_compare(dir, {"--format", "binary64", "list.dat"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("\n\n") + c.title), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("overflowed"), std::string::npos) << r.out;
        for (const auto& [label, bound] : c.bounds) EXPECT_EQ(last_field(r.out, label), bound) << label << "\n" << r.out;
        EXPECT_NE(r.out.find(std::string("\n  running bound (ulps)        ") + c.running + ", u sum|s_i|"), std::string::npos);
    }
    const std::pair<const char*, const char*> floors[] = {
        {"binary16", "binary32 (wider) max(u |s|, 2^-25) + (1 + u) gamma'(n-1) S, gamma' with u' = 2^-24,\n"
                     "                  2^-25 half the subnormal spacing; none beyond\n"},
        {"bfloat16", "binary32 (wider) max(u |s|, 2^-134) + (1 + u) gamma'(n-1) S, gamma' with u' = 2^-24,\n"
                     "                  2^-134 half the subnormal spacing; none beyond\n"},
        {"binary32", "binary64 max(u |s|, 2^-150) + (1 + u) gamma'(n-1) S, gamma' with u' = 2^-53,\n"
                     "                  2^-150 half the subnormal spacing; none beyond\n"},
        {"binary64", "binary128 (wider) max(u |s|, 2^-1075) + (1 + u) gamma'(n-1) S, gamma' with u' = 2^-113,\n"
                     "                  2^-1075 half the subnormal spacing; none beyond\n"},
    };
    for (const auto& [format, legend] : floors) {
        SCOPED_TRACE(format);
        std::ofstream(dir.path() / "list.dat", std::ios::binary) << "list\n1 F\n1\n";
        const child_result r = run_compare(dir, {"--format", format, "list.dat"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("\n                  ") + legend), std::string::npos) << r.out;
    }
}

// A value without a finite one in the format ends the run with 64 and a line
// naming its line and itself, before sumerr's report. The reader's own
// failures are sumerr's in every format: the same status, the same line
// before the report and the same report as in binary32.
TEST(FormatDataList, Failures) {
    struct failure_case {
        const char* format;
        const char* list;
        int status;
        const char* line;  // the first line on standard error, after the data file's name
    };
    temp_folder dir;
    for (const failure_case& c : std::vector<failure_case>{
             {"binary16", "1 65520", 64, " line 3: '65520' is beyond the range of binary16"},
             {"binary16", "1 1e39", 64, " line 3: '1e39' is beyond the range of binary16"},
             {"bfloat16", "3.4e38 1", 64, " line 3: '3.4e38' is beyond the range of bfloat16"},
             {"binary16", "2*-inf", 64, " line 3: '-inf' is no finite number of binary16"},
             {"binary64", "nan 1", 64, " line 3: 'nan' is no finite number of binary64"},
             {"e4m3", "1 464.01", 64, " line 3: '464.01' is beyond the range of e4m3"},
             {"e5m2", "61440 1", 64, " line 3: '61440' is beyond the range of e5m2"},
             {"tf32", "1 3.402e38", 64, " line 3: '3.402e38' is beyond the range of tf32"},  // past 2^128 - 2^116
             {"custom:25,-100,100", "1 3e30", 64, " line 3: '3e30' is beyond the range of custom:25,-100,100"},
         }) {
        SCOPED_TRACE(std::string(c.format) + " " + c.list);
        std::ofstream(dir.path() / "bad.dat") << "list\n2 F\n" << c.list << "\n";
        const child_result r = run_compare(dir, {"--format", c.format, "bad.dat"});
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), std::string("sumerr-compare: bad.dat") + c.line);
        // A value refused is refused by the reader, with sumerr's report.
        if (std::string_view(c.line).starts_with(" line 3: '")) {
            EXPECT_NE(r.err.find("\nkavlib: severe (64): input conversion error, unit 1, file "), std::string::npos) << r.err;
        }
        EXPECT_EQ(r.out, "");
    }
    for (const char* list : {"1 1.5.3", "1", "1 'x'", "2147483648*1", "1 E5", "1 (2 3)"}) {
        SCOPED_TRACE(list);
        std::ofstream(dir.path() / "bad.dat") << "list\n2 F\n" << list << "\n";
        const child_result sumerr_way = run_compare(dir, {"bad.dat"});
        ASSERT_NE(sumerr_way.exit_status, 0);
        ASSERT_NE(sumerr_way.err.find("kavlib: severe ("), std::string::npos) << sumerr_way.err;
        for (const char* format : {"binary16", "bfloat16", "binary64"}) {
            const child_result r = run_compare(dir, {"--format", format, "bad.dat"});
            EXPECT_EQ(r.exit_status, sumerr_way.exit_status) << format;
            const std::size_t report = sumerr_way.err.find("kavlib: ");
            EXPECT_EQ(r.err.substr(0, r.err.find('\n', report)), sumerr_way.err.substr(0, sumerr_way.err.find('\n', report)))
                << format;
        }
    }
}

}  // namespace
