// The series rows of the comparison: the extra methods against sums formed
// here from the terms by the rule, where the sums stopped moving, one thread
// against two, and the values sumerr shows, as sumerr shows them, for
// N = 1 .. 8 (and for data lists).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/format_comparison.h"
#include "compare/rows/method_table.h"
#include "compare/rows/series_comparison.h"
#include "compare/methods/series_terms.h"
#include "engine/series/series.h"
#include "recio/convert/fields.h"
#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/csv_reader.h"
#include "tests/compare/reference_sums.h"
#include "tests/compare/rows/same_rows.h"

namespace {

using namespace reference;

list terms_by_the_rule(std::int64_t n, bool alternating) {
    list x;
    std::int32_t sign = -1;
    for (std::int32_t i = 1; i <= n; ++i) {
        float term = 1.0f / static_cast<float>(i);
        if (alternating) {
            sign = -sign;
            term = static_cast<float>(sign) * term;
        }
        x.push_back(term);
    }
    return x;
}

// The last index at which adding term i changed the running binary32 sum,
// and the compensated sum's correction.
struct last_changes {
    std::int64_t ordinary = 0;
    std::int64_t correction = 0;
};

last_changes last_changes_of(const list& x) {
    last_changes last{1, 0};
    float s = x[0], c = 0.0f;
    for (std::size_t i = 1; i < x.size(); ++i) {
        float next_s, e;
        two_sum(s, x[i], next_s, e);
        const float next_c = c + e;
        if (bits(next_s) != bits(s)) last.ordinary = static_cast<std::int64_t>(i) + 1;
        if (bits(next_c) != bits(c)) last.correction = static_cast<std::int64_t>(i) + 1;
        s = next_s;
        c = next_c;
    }
    return last;
}

TEST(SeriesComparison, TermsFollowTheRule) {
    for (const bool alternating : {false, true}) {
        const list expected = terms_by_the_rule(5000, alternating);
        std::vector<float> got(3000);
        series_terms(2001, 3000, alternating, got.data());
        for (std::size_t j = 0; j < got.size(); ++j) ASSERT_EQ(bits(got[j]), bits(expected[2000 + j])) << j;
    }
}

// Blocks copied from runs against one division per term, in blocks that
// begin and end inside runs, across 2^24 and the binades of runs after it,
// up to the last term of 10^9.
TEST(SeriesComparison, TermsFromRunsAgainstDivision) {
    const std::int64_t firsts[] = {(1 << 24) - 1000, (1 << 24) - 1, 1 << 24, (1 << 24) + 1, (1 << 25) - 2047,
                                   (1 << 25) - 3, (1 << 26) + 5, (1 << 29) + 63, 999997953};
    for (const bool alternating : {false, true}) {
        for (const std::int64_t first : firsts) {
            SCOPED_TRACE(std::to_string(first) + (alternating ? " alternating" : " harmonic"));
            std::vector<float> runs(series_block_terms), divided(series_block_terms);
            series_terms(first, series_block_terms, alternating, runs.data());
            series_terms(first, series_block_terms, alternating, divided.data(), evaluation::term_by_term);
            for (std::size_t j = 0; j < runs.size(); ++j) ASSERT_EQ(bits(runs[j]), bits(divided[j])) << j;
        }
    }
}

TEST(SeriesComparison, EveryRowAgainstTheReferenceSums) {
    const std::int32_t decades = address_sanitizer_build ? 5 : 6;
    // Every method, those summed only when asked for too (blocks of 7).
    method_choice every;
    every.shown.fill(true);
    every.parameters.block = 7;
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        const std::vector<comparison_row> rows =
            compare_series(decades, alternating, true, evaluation::shortcuts, sumerr_sums_from::engine, every);
        const std::vector<comparison_row> one_thread =
            compare_series(decades, alternating, false, evaluation::shortcuts, sumerr_sums_from::engine, every);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(decades));
        const list all = terms_by_the_rule(static_cast<std::int64_t>(std::pow(10, decades)), alternating);
        for (std::int32_t k = 1; k <= decades; ++k) {
            SCOPED_TRACE("10^" + std::to_string(k));
            const comparison_row& row = rows[static_cast<std::size_t>(k - 1)];
            const list x(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::pow(10, k)));
            EXPECT_EQ(row.terms, static_cast<std::int64_t>(x.size()));
            const binary128 exact = exact_sum(x);
            EXPECT_TRUE(row.exact == exact);
            float correction = 0;
            // sumerr's series sums start from +0: the same as from the first term here.
            EXPECT_TRUE(same_result(ordinary_sum(x), row.of(method::ordinary)));
            EXPECT_TRUE(same_result(compensated_sum(x, correction), row.of(method::compensated)));
            EXPECT_TRUE(same_result(correction, row.correction));
            EXPECT_TRUE(same_result(kahan_sum(x), row.of(method::kahan)));
            EXPECT_TRUE(same_result(neumaier_sum(x), row.of(method::neumaier)));
            EXPECT_TRUE(same_result(pairwise_recursive(x.data(), static_cast<std::int64_t>(x.size())),
                                    row.of(method::pairwise)));
            EXPECT_TRUE(same_result(sum_k3(x), row.of(method::sum_k3)));
            EXPECT_TRUE(same_result(binary64_sum(x), row.of(method::wider)));
            EXPECT_TRUE(same_result(reference::numpy_sum(x), row.of(method::numpy)));
            EXPECT_TRUE(same_result(lanes_sum(x, 4), row.of(method::lanes4)));
            EXPECT_TRUE(same_result(lanes_sum(x, 8), row.of(method::lanes8)));
            EXPECT_TRUE(same_result(lanes_sum(x, 16), row.of(method::lanes16)));
            EXPECT_TRUE(same_result(power_tree_sum(x.data(), x.size()), row.of(method::tree)));
            EXPECT_TRUE(same_result(blocked_sum(x, 7), row.of(method::blocked)));
            EXPECT_TRUE(same_result(static_cast<float>(exact), row.of(method::rounded_exact)));
            const last_changes last = last_changes_of(x);
            EXPECT_EQ(row.ordinary_changed, last.ordinary);
            EXPECT_EQ(row.correction_changed, last.correction);

            const comparison_row& other = one_thread[static_cast<std::size_t>(k - 1)];
            for (std::size_t m = 0; m < method_count; ++m) EXPECT_EQ(bits(other.value[m]), bits(row.value[m]));
            EXPECT_EQ(other.magnitudes, row.magnitudes);
        }
    }
}

// Every figure of every row, the shortcuts against every term through every
// method, for both series up to 10^8 terms: the binary64 figures, Kahan's
// sum and SumK cross the runs' beginning at 2^24 and the binades of runs
// after it.
TEST(SeriesComparison, ShortcutsAgainstThePlainPath) {
    const std::int32_t decades = address_sanitizer_build ? 6 : 8;
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        expect_same_rows(compare_series(decades, alternating, true),
                         compare_series(decades, alternating, true, evaluation::term_by_term));
    }
}

// binary64's series with shortcuts (the binade frame, Kahan's predicted
// chunks, the pairwise subtrees, side by side) against its term loop, every
// field of every row bit for bit, for both series up to 10^8 terms: the
// rows from 10^7 on cross the plain prefix's end (2^20 terms), many chunks
// and the alternating series' ties.
TEST(SeriesComparison, Binary64ShortcutsAgainstTheTermLoop) {
    const std::int32_t decades = address_sanitizer_build ? 7 : 8;  // 7: beyond the plain prefix
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        expect_same_rows(compare_series_in(number_format::fp64, decades, alternating, {}, evaluation::shortcuts),
                         compare_series_in(number_format::fp64, decades, alternating, {}, evaluation::term_by_term));
    }
}

// sumerr's ordinary, compensated and exact sums of the series, from its own
// series pass, against the method table's own forms of them: the other
// formats' series path run in binary32, where every method (the three
// included) is the table's algorithm over one stream of terms and the exact
// sum is the binary64 fixed point's. Every field of every row, bit for bit;
// both paths step through every term here.
TEST(SeriesComparison, SumerrsSumsAgainstTheTablesFormsOfThem) {
    const std::int32_t decades = address_sanitizer_build ? 5 : 6;
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        expect_same_rows(compare_series(decades, alternating, true, evaluation::term_by_term),
                         compare_series_in(number_format::fp32, decades, alternating));
    }
}

// Where the harmonic sums stop: the ordinary sum at 15.4036827 after term
// 2097151 (2^21 - 1: every later term is below half an ulp of it), long
// before the 10^7 terms of the row.
TEST(SeriesComparison, HarmonicOrdinarySumStops) {
    const std::vector<comparison_row> rows = compare_series(7, false, true);
    EXPECT_EQ(rows[6].of(method::ordinary), 15.4036827f);
    EXPECT_EQ(rows[6].ordinary_changed, 2097151);
    EXPECT_EQ(rows[5].ordinary_changed, 1000000);
}

std::vector<std::string> crlf_split(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t stop = text.find("\r\n", at);
        if (stop == std::string::npos) stop = text.size();
        lines.push_back(text.substr(at, stop - at));
        at = stop + 2;
    }
    return lines;
}

// sumerr and sumerr-compare on the same data file: every row that sumerr
// writes shows the values the comparison computed, in sumerr's own fields.
// `series` rows begin with the decade; a list's one row does not.
void expect_agreement(const std::string& data, std::size_t rows_expected, bool series) {
    temp_folder dir;
    dir.write("sumerr.dat", data);
    dir.write("compare.dat", data);

    child_setup sumerr;
    sumerr.args = {SUMERR_BINARY};
    sumerr.directory = dir.path().string();
    sumerr.env = {sanitizer_env()};
    sumerr.new_session = true;
    sumerr.stdin_text = "sumerr.dat\n";
    sumerr.timeout_seconds = 300;
    ASSERT_EQ(run_child(sumerr).exit_status, 0);

    child_setup compare = sumerr;
    compare.args = {SUMERR_COMPARE_BINARY, "compare.dat", "--csv", "rows.csv"};
    compare.stdin_text.clear();
    const child_result compared = run_child(compare);
    ASSERT_EQ(compared.exit_status, 0) << compared.err;

    // The rows sumerr wrote: the records after the data that are neither
    // empty, nor the title, nor the header.
    const std::vector<std::string> lines = crlf_split(dir.read("sumerr.dat").substr(data.size()));
    std::vector<std::string> rows;
    for (const std::string& line : lines)
        if (line.size() > 4 && line.find("SUMA") == std::string::npos && line.find("Numar") == std::string::npos)
            rows.push_back(line);
    ASSERT_EQ(rows.size(), rows_expected);

    const std::vector<std::vector<std::string>> csv = read_csv(dir.read("rows.csv"));
    ASSERT_EQ(csv.size(), rows_expected + 1);
    const std::vector<std::string>& header = csv[0];
    const auto field = [&header](const std::vector<std::string>& record, const std::string& name) {
        for (std::size_t f = 0; f < header.size(); ++f)
            if (header[f] == name) return record[f];
        ADD_FAILURE() << "no column " << name;
        return std::string();
    };
    for (std::size_t k = 1; k <= rows_expected; ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        const std::vector<std::string>& record = csv[k];
        const float compensated = std::strtof(field(record, "compensated_value").c_str(), nullptr);
        const float correction = std::strtof(field(record, "correction").c_str(), nullptr);
        const float ordinary = std::strtof(field(record, "ordinary_value").c_str(), nullptr);
        const binary128 exact = library_binary128(field(record, "exact").c_str());
        // sumerr shows the exact sum to 8 digits: 17 digits of it round to
        // the same 8 as the binary128 value itself, except at a rounding
        // boundary, which the 17 digits would show.
        const std::string expected = (series ? format_integer(static_cast<std::int32_t>(k), 4) : "") +
                                     format_general(compensated, 15, 7) + format_general(correction, 15, 7) +
                                     format_general(ordinary, 17, 7) + format_general(exact, 17, 8);
        EXPECT_EQ(rows[k - 1], expected);
    }
}

TEST(SeriesComparison, AgreesWithSumerrForEveryDecade) {
    const int decades = address_sanitizer_build ? 6 : 8;
    for (const char* control : {"Armonic", "Alternating"}) {
        SCOPED_TRACE(control);
        expect_agreement(std::string(control) + "\n" + std::to_string(decades) + " F\n",
                         static_cast<std::size_t>(decades), true);
    }
}

// The same for data lists, whose sums start from the first value.
TEST(SeriesComparison, AgreesWithSumerrOnDataLists) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
    std::uniform_int_distribution<int> exponent(-8, 8);
    std::string values;
    for (int i = 0; i < 2000; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.8e%c", static_cast<double>(mantissa(rng)) * std::pow(10.0, exponent(rng)) *
                                                      (i % 3 == 0 ? -1 : 1), i % 8 == 7 ? '\n' : ' ');
        values += text;
    }
    const std::string lists[] = {
        "Data\n2000 F\n" + values + "\n",
        "Data\n3 F\n1e8 1 -1e8\n",
        "Data\n1 F\n-0.0\n",
        "Data\n0 F\n\n",
    };
    for (const std::string& list : lists) {
        SCOPED_TRACE(list.substr(0, 40));
        expect_agreement(list, 1, false);
    }
}

}  // namespace
