/*
 * Turns a file of numbers into a comparison: the format and rounding mode become a values_format,
 * the file is read in it, and the list goes to one of two row makers. Binary32 rounded to nearest
 * and summed in binary32 takes the binary32 path; other combinations go through format_list_trials
 * on binary64 copies. Notes are written before an error or a prefix check can end the process. The
 * prefix check waits for the reading because it needs the count.
 */
#include "compare/input_run.h"

#include <algorithm>

#include "base/failure_number.h"
#include "compare/input/values_input.h"
#include "compare/input/values_list.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/prefix_points.h"
#include "compare/rows/trials.h"
#include "compare/usage_failure.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/files.h"

// Callers tell success from failure by whether `problem` is empty, so it must be empty on entry:
// it is written only on failure.
std::vector<std::int64_t> prefix_ends_of(const prefix_request& prefixes, std::int64_t count, const std::string& name,
                                         std::string& problem) {
    const std::int64_t n = std::max<std::int64_t>(count, 0);
    // As many prefixes as values is still allowed: with 5 values, 5 passes and 6 is refused.
    if (prefixes.points > n) {
        problem = "--prefixes " + std::to_string(prefixes.points) + " asks for more prefixes than " + name +
                  " has values (" + std::to_string(n) + ")";
        return {};
    }
    if (!prefixes.asked) return {n};
    return prefix_ends(n, prefixes.points);
}

std::vector<std::int64_t> checked_prefix_ends(const prefix_request& prefixes, std::int64_t count,
                                              const std::string& name) {
    std::string problem;
    std::vector<std::int64_t> ends = prefix_ends_of(prefixes, count, name, problem);
    if (!problem.empty()) usage_failure(problem);
    return ends;
}

void error_line(const std::string& text) {
    // The line is joined first so that it goes out in one write_all call; a failed write is
    // ignored, as there is nowhere left to report it.
    const std::string line = "sumerr-compare: " + text + "\n";
    int ignored = 0;
    write_all(standard_error_fd, line.data(), line.size(), ignored);
}

values_format values_format_of(number_format format, evaluation how) { return values_format_of(policy_of(format), {}, how); }

values_format values_format_of(arithmetic_policy policy, const draw_setup& draws, evaluation how) {
    const format_traits t = policy.facts();
    values_format f;
    // sumerr's rule (through binary64) is binary32's to nearest; in another
    // mode binary32 is a format the decimal is rounded to once, as the others.
    f.binary32 = policy.format == number_format::fp32 && policy.mode == rounding_mode::nearest_even;
    f.binary64 = policy.format == number_format::fp64;
    f.precision = t.precision;
    f.min_exponent = t.min_exponent;
    f.max_exponent = t.max_exponent;
    f.infinities = t.infinities;
    f.name = t.name;
    f.rounding = policy.mode;
    f.draws = draws;
    f.how = how;
    return f;
}

void format_list_trials(comparison& c, std::int64_t trials, const std::vector<double>& values,
                        std::span<const std::int64_t> ends, const std::string& name, evaluation how) {
    // Every value is finite (finite_in_format refuses the others), so the
    // exact sum is a number; the check stays for a caller that lets one by.
    if (!compare_list_trials(c, trials, values.data(), ends, how)) {
        error_line(name + ": a value is no finite number");
        end_process(msg::input_conversion);
    }
}

comparison read_values_and_compare(const std::string& file, arithmetic_policy policy, const draw_setup& draws,
                                   const values_column& column, evaluation how, prefix_request prefixes,
                                   const method_choice& choice, std::optional<number_format> accumulate,
                                   std::int64_t trials) {
    const std::string name = file == "-" ? "standard input" : file;
    const values_format format = values_format_of(policy, draws, how);
    values_list list = read_values_file(file, name, format, column);
    // The notes first: they often say why an error follows.
    for (const std::string& note : list.notes) error_line("note: " + note);
    // The error already begins with the file's name, so none is put in front of it.
    if (!list.error.empty()) {
        error_line(list.error);
        end_process(list.status);
    }
    comparison c;
    c.data_file = name;
    c.format = accumulate.value_or(policy.format);
    c.rounding = policy.mode;
    c.draws = draws;
    c.prefixes = prefixes;
    c.methods = choice;
    const bool in_binary32 = format.binary32;
    // The cast loses nothing: values_sink refuses a value once it holds 2147483647.
    c.n = static_cast<std::int32_t>(in_binary32 ? list.values.size() : list.format_values.size());
    const std::vector<std::int64_t> ends = checked_prefix_ends(prefixes, c.n, name);
    // An `accumulate` equal to the policy's format changes nothing and falls through to the paths
    // below.
    if (c.format != policy.format) {
        // The values, numbers of the policy's format, summed in the
        // accumulate format.
        c.terms_format = policy.format;
        // Widening binary32 to binary64 is exact, so no second rounding enters. An infinity kept
        // by the binary32 reading is caught in format_list_trials, which ends the run.
        const std::vector<double> values =
            in_binary32 ? std::vector<double>(list.values.begin(), list.values.end()) : list.format_values;
        format_list_trials(c, trials, values, ends, name, how);
        return c;
    }
    if (!in_binary32) {
        format_list_trials(c, trials, list.format_values, ends, name, how);
        return c;
    }
    // `trials` plays no part here, since rounding to nearest draws nothing at random.
    c.rows = compare_list_prefixes(list.values.data(), ends, true, how, sumerr_sums_from::engine, choice);
    return c;
}
