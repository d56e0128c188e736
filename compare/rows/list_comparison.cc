/*
 * Turns the public entry points for data lists into calls of the one templated row path. The
 * overloads taking a vector or a format pass their arguments on to those taking a pointer or a
 * policy, and a whole list is handled as a single prefix that ends at its last value. The policy,
 * known only at run time, is then mapped to an arithmetic type, under which the values are tested
 * for finiteness, narrowed where needed and summed. The binary32 entry points go straight to the
 * row path, without that test.
 */
#include "compare/rows/list_comparison.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <type_traits>
#include <vector>

#include "compare/methods/format_arithmetic.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_rows.h"

namespace {

// The counts of a list of n values with one row: n itself (0 for none).
std::array<std::int64_t, 1> whole_list(std::int64_t n) { return {std::max<std::int64_t>(n, 0)}; }

// A list of numbers of the format (held in binary64) in F, to the last
// count of `ends`: binary64's as they are, never copied; the others' held
// in V.
template <class F>
bool list_rows_of(const double* values, std::span<const std::int64_t> ends, std::vector<comparison_row>& rows,
                  bool use_threads, evaluation how, const method_choice& choice, const draw_setup& setup) {
    // The counts ascend, so the last one covers every prefix; with no counts n is 0, nothing is
    // read and the result is true with no rows.
    const std::int64_t n = ends.empty() ? 0 : ends.back();
    // One infinity or NaN before the last count refuses all the rows, even those of prefixes that
    // end ahead of it: with ends 10 and 100 and a NaN at index 50, the row for 10 is not made
    // either. rows is left as it was.
    if (!std::all_of(values, values + n, [](double x) { return std::isfinite(x); })) return false;
    using V = typename F::value;
    if constexpr (std::is_same_v<V, double>) {
        rows = list_row_path<F>::rows_of(values, ends, use_threads, how, sumerr_sums_from::table, choice, setup);
    } else {
        // The values are numbers of the format already: held in V exactly.
        const std::vector<V> terms(values, values + n);
        rows = list_row_path<F>::rows_of(terms.data(), ends, use_threads, how, sumerr_sums_from::table, choice, setup);
    }
    return true;
}

}  // namespace

comparison_row compare_list(const binary32* terms, std::int32_t n, bool use_threads, evaluation how,
                            sumerr_sums_from from, const method_choice& choice) {
    // whole_list gives one count even for n <= 0, so rows_of returns one row and [0] exists. The
    // array behind the span is a temporary that lives until this full expression ends.
    return list_row_path<binary32_arithmetic>::rows_of(terms, whole_list(n), use_threads, how, from, choice, {})[0];
}

std::vector<comparison_row> compare_list_prefixes(const binary32* terms, std::span<const std::int64_t> ends,
                                                  bool use_threads, evaluation how, sumerr_sums_from from,
                                                  const method_choice& choice) {
    return list_row_path<binary32_arithmetic>::rows_of(terms, ends, use_threads, how, from, choice, {});
}

bool compare_list_in(number_format format, const std::vector<double>& values, comparison_row& row, bool use_threads,
                     evaluation how, const method_choice& choice) {
    return compare_list_in(format, values.data(), static_cast<std::int64_t>(values.size()), row, use_threads, how,
                           choice);
}

bool compare_list_in(number_format format, const double* values, std::int64_t n, comparison_row& row, bool use_threads,
                     evaluation how, const method_choice& choice) {
    return compare_list_in(policy_of(format), values, n, row, {}, use_threads, how, choice);
}

bool compare_list_in(arithmetic_policy policy, const std::vector<double>& values, comparison_row& row,
                     const draw_setup& setup, bool use_threads, evaluation how, const method_choice& choice) {
    return compare_list_in(policy, values.data(), static_cast<std::int64_t>(values.size()), row, setup, use_threads,
                           how, choice);
}

bool compare_list_in(arithmetic_policy policy, const double* values, std::int64_t n, comparison_row& row,
                     const draw_setup& setup, bool use_threads, evaluation how, const method_choice& choice) {
    std::vector<comparison_row> rows;
    // A negative n is taken as 0, which passes the finiteness test and still gives a row. On
    // false, row keeps what the caller had in it.
    if (!compare_list_prefixes_in(policy, values, whole_list(n), rows, setup, use_threads, how, choice)) return false;
    row = rows[0];
    return true;
}

bool compare_list_prefixes_in(number_format format, const double* values, std::span<const std::int64_t> ends,
                              std::vector<comparison_row>& rows, bool use_threads, evaluation how,
                              const method_choice& choice) {
    return compare_list_prefixes_in(policy_of(format), values, ends, rows, {}, use_threads, how, choice);
}

bool compare_list_prefixes_in(arithmetic_policy policy, const double* values, std::span<const std::int64_t> ends,
                              std::vector<comparison_row>& rows, const draw_setup& setup, bool use_threads,
                              evaluation how, const method_choice& choice) {
    // The generic lambda is compiled once for each arithmetic type; f serves only to carry that
    // type.
    return with_arithmetic_of(policy, [&](auto f) {
        return list_rows_of<decltype(f)>(values, ends, rows, use_threads, how, choice, setup);
    });
}
