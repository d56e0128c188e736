// The methods that need every term at once, and SumK with another K, on the
// rows of lists and series: each against its plain form over the row's own
// terms (the series' terms generated here one by one); the 16-bit formats'
// runs against their term loop; the same rows with and without threads; and
// the rows a method does not reach, saying why.
#include <cmath>
#include <span>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/decade.h"
#include "compare/formats/custom_format.h"
#include "compare/generate/ill_conditioned.h"
#include "compare/methods/correctly_rounded_sum.h"
#include "compare/methods/format_series_terms.h"
#include "compare/output/table.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/series_comparison.h"
#include "compare/rows/order_sums.h"
#include "compare/rows/whole_list_methods.h"
#include "tests/compare/whole_list_references.h"

namespace {

using namespace whole_list_reference;

method_choice every_method_with(int sumk, std::uint64_t seed) {
    method_choice choice;
    choice.shown.fill(true);
    choice.parameters.sumk = sumk;
    choice.parameters.seed = seed;
    return choice;
}

// The bits of a value of any format, held in binary64 as a row holds it.
template <class V>
std::uint64_t bits64(V v) {
    return bits_of(static_cast<double>(v));
}

// Each method's value in `row` against its plain form over `terms`.
template <class F>
void expect_plain_forms(const std::vector<typename F::value>& terms, const comparison_row& row, int sumk,
                        std::uint64_t seed) {
    using V = typename F::value;
    const std::vector<V> decreasing = by_decreasing_magnitude(terms);
    const std::vector<V> increasing(decreasing.rbegin(), decreasing.rend());
    EXPECT_EQ(bits64(row.of(method::decreasing)), bits64(ordinary<F>(decreasing)));
    EXPECT_EQ(bits64(row.of(method::increasing)), bits64(ordinary<F>(increasing)));
    EXPECT_EQ(bits64(row.of(method::permuted)), bits64(ordinary<F>(fisher_yates(terms, seed))));
    EXPECT_TRUE(same_value(row.of(method::priest), static_cast<double>(priest<F>(terms))));
    EXPECT_TRUE(same_value(row.of(method::sum_k3), static_cast<double>(sum_k<F>(terms, sumk))));
    // iFastSum is the reference, bit for bit; or (bfloat16's bins beyond
    // its argument) not for the list.
    if (row.computed[index_of(method::ifastsum)]) {
        EXPECT_EQ(bits64(row.of(method::ifastsum)), bits64(row.of(method::rounded_exact)));
    } else {
        EXPECT_EQ(F::format, number_format::bf16);
        EXPECT_GT(static_cast<std::int64_t>(terms.size()), correctly_rounded_sum<F>::distilled_most);
        EXPECT_EQ(row.why_not[index_of(method::ifastsum)], unsummed_because::argument);
    }
    EXPECT_EQ(row.parameters.sumk, sumk);
}

template <class T>
class WholeListMethods : public ::testing::Test {};
TYPED_TEST_SUITE(WholeListMethods, every_format);

// Both series to 10^4 terms: every method asked for over the row's terms,
// SumK with K = 2, 5 and 12.
TYPED_TEST(WholeListMethods, SeriesRowsAreThePlainForms) {
    using F = typename TypeParam::arithmetic;
    using V = typename F::value;
    for (const bool alternating : {false, true}) {
        for (const int sumk : {2, 5, sumk_max}) {
            SCOPED_TRACE(std::string(alternating ? "alternating" : "harmonic") + ", K = " + std::to_string(sumk));
            const std::vector<comparison_row> rows =
                compare_series_in(F::format, 4, alternating, {}, evaluation::shortcuts, every_method_with(sumk, 77));
            std::vector<V> terms;
            for (const comparison_row& row : rows) {
                SCOPED_TRACE(std::to_string(row.terms) + " terms");
                while (static_cast<std::int64_t>(terms.size()) < row.terms)
                    terms.push_back(format_series_term<F>(static_cast<std::int64_t>(terms.size()) + 1, alternating));
                expect_plain_forms<F>(terms, row, sumk, 77);
            }
        }
    }
}

// Lists, each method over the list as it is held, on two threads or one.
TYPED_TEST(WholeListMethods, ListRowsAreThePlainFormsWithOrWithoutThreads) {
    using F = typename TypeParam::arithmetic;
    using V = typename F::value;
    std::mt19937_64 rng(3);
    for (const std::size_t n : {1, 2, 7, 30, 200}) {
        std::vector<double> values;
        for (std::size_t i = 0; i < n; ++i) {
            const double m = (rng() % 2 ? -1 : 1) * (1 + static_cast<double>(rng() % 4096) / 4096);
            values.push_back(round_double_to<F::policy>(std::ldexp(m, static_cast<int>(rng() % 12) - 6)));
        }
        SCOPED_TRACE(std::to_string(n) + " values");
        const method_choice choice = every_method_with(4, 9);
        comparison_row row, alone;
        ASSERT_TRUE(compare_list_in(F::format, values, row, true, evaluation::shortcuts, choice));
        ASSERT_TRUE(compare_list_in(F::format, values, alone, false, evaluation::shortcuts, choice));
        for (std::size_t m = 0; m < method_count; ++m) EXPECT_EQ(bits64(row.value[m]), bits64(alone.value[m])) << m;
        expect_plain_forms<F>(std::vector<V>(values.begin(), values.end()), row, 4, 9);
    }
}

// binary16's and bfloat16's series by their runs of equal terms (from 2^11
// and 2^8 on) against the term loop, to 10^6 terms to nearest and 10^5 in
// two directed modes: the same bits.
TEST(WholeListMethods, SixteenBitSeriesByRunsAreTheirTermLoop) {
    for (const rounding_mode mode : {rounding_mode::nearest_even, rounding_mode::upward, rounding_mode::toward_zero}) {
        for (const number_format format : {number_format::fp16, number_format::bf16}) {
            for (const bool alternating : {false, true}) {
                SCOPED_TRACE(std::string(traits_of(format).name) + (alternating ? ", alternating" : ", harmonic") +
                             ", mode " + std::to_string(static_cast<int>(mode)));
                method_choice choice;
                choice.parameters.sumk = 7;
                for (const method m : {method::increasing, method::decreasing, method::priest})
                    choice.shown[index_of(m)] = true;
                const std::int32_t decades = mode == rounding_mode::nearest_even ? 6 : 5;
                const std::vector<comparison_row> by_runs =
                    compare_series_in({format, mode}, {}, decades, alternating, {}, evaluation::shortcuts, choice);
                const std::vector<comparison_row> by_terms =
                    compare_series_in({format, mode}, {}, decades, alternating, {}, evaluation::term_by_term, choice);
                for (std::size_t k = 0; k < by_runs.size(); ++k) {
                    for (const method m : {method::increasing, method::decreasing, method::priest, method::sum_k3}) {
                        EXPECT_EQ(bits64(by_runs[k].of(m)), bits64(by_terms[k].of(m)))
                            << descriptor_of(m).key << " at 10^" << k + 1;
                    }
                }
            }
        }
    }
}

// In every mode and format, a series' row of these methods is the list of
// its terms compared on its own: the series' own order for the decreasing
// one where the terms fall (every deterministic mode), its reverse, Priest's
// stream, SumK's stream read off at the row; in a stochastic mode the terms
// held and ordered. Each method's draws from its own stream, as the list's.
// With T another format, its terms summed in F (--accumulate); `decades`
// where every term is a number (e4m3's are NaN from 465 on).
template <class F, class T = F>
void expect_series_rows_are_their_lists(bool alternating, std::int32_t decades = 4) {
    using V = typename F::value;
    SCOPED_TRACE(std::string(traits_of(F::format).name) + ", terms " + traits_of(T::format).name + ", mode " +
                 std::to_string(static_cast<int>(F::mode)));
    const draw_setup setup{7, 2, random_bits_all};
    method_choice choice;
    choice.parameters.sumk = 5;
    choice.parameters.seed = 7;
    for (const method m : {method::increasing, method::decreasing, method::permuted, method::priest, method::ifastsum})
        choice.shown[index_of(m)] = true;
    const std::optional<number_format> terms_format =
        T::format == F::format ? std::nullopt : std::optional<number_format>(T::format);
    const std::vector<comparison_row> rows =
        compare_series_in(F::policy, setup, decades, alternating, {}, evaluation::shortcuts, choice, terms_format);
    const auto terms = draws_from<typename T::draws>(setup, "terms");
    std::vector<double> values;
    for (const comparison_row& row : rows) {
        SCOPED_TRACE(std::to_string(row.terms) + " terms");
        while (static_cast<std::int64_t>(values.size()) < row.terms) {
            const auto x = format_series_term<T>(static_cast<std::int64_t>(values.size()) + 1, alternating, terms);
            values.push_back(static_cast<double>(static_cast<V>(x)));
        }
        comparison_row list;
        ASSERT_TRUE(compare_list_in(F::policy, values, list, setup, true, evaluation::shortcuts, choice));
        for (const method m : {method::increasing, method::decreasing, method::permuted, method::priest,
                               method::ifastsum, method::sum_k3}) {
            SCOPED_TRACE(descriptor_of(m).key);
            ASSERT_EQ(row.computed[index_of(m)], list.computed[index_of(m)]);
            if (row.computed[index_of(m)]) {
                EXPECT_TRUE(same_value(row.of(m), list.of(m))) << row.of(m) << " against " << list.of(m);
            }
        }
        // iFastSum is proved to nearest only, and laid out for the formats
        // built in (its distillation covers 2^(p-3) - 1 terms, its bins the
        // rest, none where p < 4).
        if (F::mode != rounding_mode::nearest_even || F::format == number_format::custom) {
            EXPECT_FALSE(row.computed[index_of(method::ifastsum)]);
        }
    }
}

TEST(WholeListMethods, InEveryModeASeriesRowIsTheListOfItsTerms) {
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        expect_series_rows_are_their_lists<binary32_arithmetic>(alternating);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::fp32, rounding_mode::stochastic>>(alternating);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::bf16, rounding_mode::stochastic_equal>>(
            alternating);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::fp16, rounding_mode::upward>>(alternating);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::fp64, rounding_mode::toward_zero>>(alternating);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::bf16, rounding_mode::to_odd>>(alternating);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::e4m3, rounding_mode::nearest_even>>(alternating, 2);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::e5m2, rounding_mode::upward>>(alternating);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::tf32, rounding_mode::stochastic>>(alternating);
        // bfloat16's and e4m3's terms summed in binary32 and binary16.
        expect_series_rows_are_their_lists<binary32_arithmetic, bfloat16_arithmetic>(alternating);
        expect_series_rows_are_their_lists<binary16_arithmetic, arithmetic_in<number_format::e4m3, rounding_mode::nearest_even>>(
            alternating, 2);
        set_custom_format(parse_custom_format("custom:9,-20,20").facts);
        expect_series_rows_are_their_lists<arithmetic_in<number_format::custom, rounding_mode::nearest_even>>(alternating);
    }
}

// A series' rows past what a method reaches: the permuted order and
// iFastSum hold at most 10^7 terms; increasing, Priest and SumK with K other
// than 3 follow the term loop to 10^9 in binary32. Each row says so.
TEST(WholeListMethods, RowsBeyondAMethodsReachSayWhy) {
    comparison c;
    c.mode = run_mode::harmonic;
    for (const std::int64_t n : {std::int64_t{10}, decade_end(8), decade_end(10)}) {
        comparison_row row;
        row.terms = n;
        row.computed_to = decade_end(9);
        row.term_loop_seconds = 30;
        c.rows.push_back(row);
    }
    const method_choice choice = every_method_with(4, 1);
    method_choice in_memory = choice;
    in_memory.shown[index_of(method::increasing)] = in_memory.shown[index_of(method::priest)] = false;
    in_memory.parameters.sumk = default_sumk;
    order_series_into<binary32_arithmetic>(c.rows, false, in_memory, evaluation::shortcuts, {}, true);
    method_choice by_loop;
    by_loop.shown[index_of(method::increasing)] = by_loop.shown[index_of(method::priest)] = true;
    by_loop.parameters.sumk = 4;
    order_series_into<binary32_arithmetic>(std::span(c.rows).last(1), false, by_loop, evaluation::shortcuts, {}, true);
    c.methods = choice;
    for (comparison_row& row : c.rows) row.parameters = choice.parameters;
    for (const method m : {method::permuted, method::ifastsum}) {
        EXPECT_TRUE(c.rows[0].computed[index_of(m)]);
        EXPECT_FALSE(c.rows[1].computed[index_of(m)]);
        EXPECT_EQ(c.rows[1].why_not[index_of(m)], unsummed_because::in_memory);
    }
    for (const method m : {method::increasing, method::priest, method::sum_k3}) {
        EXPECT_FALSE(c.rows[2].computed[index_of(m)]);
        EXPECT_EQ(c.rows[2].why_not[index_of(m)], unsummed_because::term_loop);
    }
    std::array<bool, method_count> shown = default_methods();
    shown[index_of(method::permuted)] = true;
    const std::string table = comparison_table(c, shown);
    EXPECT_NE(table.find("  ordinary, permuted          not for series beyond 10^7 terms: it needs them all at once\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("  SumK, K = 4                 not computed beyond 10^9: about 30 s by term loop\n"),
              std::string::npos)
        << table;
}

// Every bound holds (Kahan's, its first-order term alone, aside) where no
// sum overflowed, the rows' every method summed, SumK with K = 2, 3, 4 and 8.
void expect_within_bounds(const comparison_row& row) {
    const row_figures f = figures_of(row);
    ASSERT_FALSE(f.overflowed);
    for (std::size_t m = 0; m < method_count; ++m) {
        if (first_order_bound(static_cast<method>(m)) || !row.computed[m]) continue;
        EXPECT_LE(std::fabs(f.error[m].ulps), f.bound_ulps[m]) << method_table[m].key << ", K = " << row.parameters.sumk;
    }
}

// On the generator's ill-conditioned lists, condition 1 to 10^38, in
// binary32 and binary64 (the same values).
TEST(WholeListMethods, BoundsHoldOnIllConditionedLists) {
    std::uint64_t seed = 40;
    for (const std::int64_t n : {2, 10, 100, 1000, 100000}) {
        for (double condition = 1; condition <= 1e38; condition *= 1e3) {
            SCOPED_TRACE(std::to_string(n) + " values, condition " + std::to_string(condition));
            const ill_conditioned_list list = generate_ill_conditioned(n, condition, seed++);
            const auto count = static_cast<std::int32_t>(list.values.size());
            const std::vector<double> wide(list.values.begin(), list.values.end());
            for (const int sumk : {2, 3, 4, 8}) {
                const method_choice choice = every_method_with(sumk, seed);
                expect_within_bounds(
                    compare_list(list.values.data(), count, true, evaluation::shortcuts, sumerr_sums_from::engine, choice));
                comparison_row in_binary64;
                ASSERT_TRUE(compare_list_in(number_format::fp64, wide, in_binary64, true, evaluation::shortcuts, choice));
                expect_within_bounds(in_binary64);
            }
        }
    }
}

}  // namespace
