// The orders sumerr-compare sums when --methods names them (numpy, lanes:K,
// tree, blocked:B): numpy's method against numpy itself, bit for bit; every
// one against exact steps in every format (Python's fractions); their
// bounds on the generator's ill-conditioned lists and over a condition
// sweep; where their columns, labels and legend lines stand, and that a run
// without them shows nothing of them.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/generate/ill_conditioned.h"
#include "compare/output/csv.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/method_table.h"
#include "compare/rows/row_figures.h"
#include "compare/sweep_run.h"
#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

// np.sum itself on float16, float32 and float64 arrays of every size around
// 8, 128, 8192 and 16385 and on to 10^6 (tests/compare/numpy_peer.py).
TEST(CompareOrders, NumpyBitForBit) {
    std::string why;
    const std::string python = python_with_numpy(why);
    if (python.empty()) GTEST_SKIP() << why;
    const child_result r = run_peer_script(python, "numpy_peer.py");
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

// Every order in every format against its additions done exactly and
// rounded one by one (tests/compare/orders_peer.py).
TEST(CompareOrders, EveryFormatAgainstExactSteps) {
    const std::string python = program_on_path("python3");
    if (python.empty()) GTEST_SKIP() << "no python3 on PATH: the exact steps are worked out by its fractions";
    const child_result r = run_peer_script(python, "orders_peer.py");
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

method_choice every_method(std::int64_t block) {
    method_choice every;
    every.shown.fill(true);
    every.parameters.block = block;
    return every;
}

// Every method's |error| within its bound (Kahan's, a first-order estimate,
// left out) on a row whose sums did not overflow.
void expect_within_bounds(const comparison_row& row) {
    const row_figures f = figures_of(row);
    ASSERT_FALSE(f.overflowed);
    for (std::size_t m = 0; m < method_count; ++m) {
        if (first_order_bound(static_cast<method>(m))) continue;
        SCOPED_TRACE(method_table[m].key);
        ASSERT_TRUE(row.computed[m]);
        EXPECT_LE(std::fabs(f.error[m].ulps), f.bound_ulps[m]);
    }
}

// The generator's lists, condition numbers 1 to 10^30, lengths up to 10^5,
// in binary32 and (the same values) in binary64, with blocks of several
// lengths.
TEST(CompareOrders, BoundsHoldOnIllConditionedLists) {
    std::uint64_t seed = 3100;
    for (const std::int64_t n : {2, 17, 1000, 8193, 100000}) {
        for (const double condition : {1.0, 1e3, 1e8, 1e16, 1e30}) {
            const ill_conditioned_list list = generate_ill_conditioned(n, condition, ++seed);
            SCOPED_TRACE(std::to_string(n) + " values, condition " + std::to_string(list.condition) + ", seed " +
                         std::to_string(seed));
            const std::int64_t block = n < 100 ? 3 : 64;
            expect_within_bounds(compare_list(list.values.data(), static_cast<std::int32_t>(n), true,
                                              evaluation::shortcuts, sumerr_sums_from::engine, every_method(block)));
            const std::vector<double> wide(list.values.begin(), list.values.end());
            comparison_row row;
            ASSERT_TRUE(compare_list_in(number_format::fp64, wide, row, true, evaluation::shortcuts, every_method(block)));
            expect_within_bounds(row);
        }
    }
}

// The condition sweep's lists, 10^0 to 10^30, with every method.
TEST(CompareOrders, BoundsHoldOverAConditionSweep) {
    const comparison c = condition_sweep(30, 20250131, evaluation::shortcuts, every_method(128));
    ASSERT_EQ(c.rows.size(), 121u);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        SCOPED_TRACE("list " + std::to_string(k));
        expect_within_bounds(c.rows[k]);
    }
}

// Their columns stand after every other column, before the format, each
// method's value, ulps, relative error and bound, in the table's order; a
// run without --methods has the CSV it always had.
TEST(CompareOrders, CsvColumnsWhenAsked) {
    const std::string every_other =
        "series,decade,terms,exact,condition_number,sum_of_magnitudes,ordinary_bound_ulps,compensated_bound_ulps,"
        "correction,ordinary_last_change,correction_last_change,ordinary_value,ordinary_ulps,ordinary_relative,"
        "compensated_value,compensated_ulps,compensated_relative,kahan_value,kahan_ulps,kahan_relative,"
        "neumaier_value,neumaier_ulps,neumaier_relative,pairwise_value,pairwise_ulps,pairwise_relative,sumk3_value,"
        "sumk3_ulps,sumk3_relative,binary64_value,binary64_ulps,binary64_relative,rounded_exact_value,"
        "rounded_exact_ulps,rounded_exact_relative,ordinary_bound_any_n_ulps,kahan_bound_first_order_ulps,"
        "neumaier_bound_ulps,pairwise_bound_ulps,sumk3_bound_ulps,binary64_bound_ulps,pairwise_depth,overflowed,"
        "ordinary_running_bound_ulps,ordinary_absorbed,partial_sum,term_rounding_ulps,term_rounding_relative";
    EXPECT_EQ(csv_header(), every_other + ",format");
    temp_folder dir;
    dir.write("list.dat", "list\n5 F\n1e8 1 -1e8 0.5 3\n");
    const child_result plain = run_compare(dir, {"list.dat", "--csv", "-"});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    EXPECT_EQ(plain.out.substr(0, plain.out.find("\r\n")), every_other + ",format");

    const child_result two = run_compare(dir, {"list.dat", "--methods", "blocked:2,tree", "--csv", "-"});
    ASSERT_EQ(two.exit_status, 0) << two.err;
    const auto records = read_csv(two.out);
    ASSERT_EQ(records.size(), 2u);
    std::string header;
    for (const std::string& name : records[0]) header += (header.empty() ? "" : ",") + name;
    EXPECT_EQ(header, every_other +
                          ",tree_value,tree_ulps,tree_relative,tree_bound_ulps,blocked_value,blocked_ulps,"
                          "blocked_relative,blocked_bound_ulps,format");
    // 1e8 + 1 loses the 1, then 1e8 + ... : blocks (1e8, 1), (-1e8, 0.5), 3
    // sum to 1e8, -1e8 and 3, which Sum2 adds exactly: 3. The tree:
    // ((1e8 + 1) + (-1e8 + 0.5)) + 3 = (1e8 - 1e8) + 3 = 3 as well.
    const std::vector<std::string>& row = records[1];
    const auto field = [&](const std::string& name) {
        for (std::size_t i = 0; i < records[0].size(); ++i)
            if (records[0][i] == name) return row[i];
        return std::string("(none)");
    };
    EXPECT_EQ(field("blocked_value"), "3");
    EXPECT_EQ(field("tree_value"), "3");
    EXPECT_EQ(field("exact"), "4.5");
    EXPECT_EQ(field("format"), "binary32");

    const child_result all = run_compare(dir, {"list.dat", "--methods", "all", "--csv", "-"});
    ASSERT_EQ(all.exit_status, 0) << all.err;
    std::string keys;
    const auto all_records = read_csv(all.out);
    for (const std::string& name : all_records[0]) {
        if (name.ends_with("_bound_ulps") && name.find(':') != std::string::npos) keys += name + " ";
    }
    EXPECT_EQ(keys, "lanes:4_bound_ulps lanes:8_bound_ulps lanes:16_bound_ulps ");
}

// The table shows them with their labels (blocked with its B) and their
// legend lines, and nothing of them without --methods.
TEST(CompareOrders, TableLinesWhenAsked) {
    temp_folder dir;
    dir.write("list.dat", "list\n5 F\n1e8 1 -1e8 0.5 3\n");
    const child_result plain = run_compare(dir, {"list.dat"});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    for (const char* absent : {"numpy", "lanes", "tree (", "blocked", "FABsum"})
        EXPECT_EQ(plain.out.find(absent), std::string::npos) << absent;

    const child_result some = run_compare(dir, {"list.dat", "--methods", "ordinary,tree,blocked:64"});
    ASSERT_EQ(some.exit_status, 0) << some.err;
    EXPECT_NE(some.out.find("  numpy, lanes:K, tree gamma(d) S, d the most roundings on a term's way;\n"),
              std::string::npos)
        << some.out;
    EXPECT_NE(some.out.find("  blocked (FABsum) u |s| + ((1 + u) e + gamma(m-1)^2 (1 + e)) S, e = (B-1) u,\n"),
              std::string::npos);
    // A method's line as far as its value: the label in 28 columns, the
    // value right-aligned in 15.
    const auto line = [](const std::string& label, const std::string& value) {
        return "\n  " + label + std::string(28 - label.size() + 15 - value.size(), ' ') + value + " ";
    };
    // The tree as in the CSV above; one block of 64: the ordinary sum, 3.5.
    EXPECT_NE(some.out.find(line("tree (powers of two)", "3")), std::string::npos) << some.out;
    EXPECT_NE(some.out.find(line("blocked, B = 64", "3.5")), std::string::npos);
    EXPECT_NE(some.out.find(line("ordinary (SUMA_obisnuita)", "3.5")), std::string::npos);
    EXPECT_EQ(some.out.find("lanes, K"), std::string::npos);
    EXPECT_EQ(some.out.find("numpy (np.sum)"), std::string::npos);
}

}  // namespace
