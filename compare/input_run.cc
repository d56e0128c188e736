#include "compare/input_run.h"

#include "base/failure_number.h"
#include "compare/input/values_input.h"
#include "compare/input/values_list.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/files.h"

void error_line(const std::string& text) {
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
    f.name = t.name;
    f.rounding = policy.mode;
    f.draws = draws;
    f.how = how;
    return f;
}

comparison_row format_list_row(arithmetic_policy policy, const draw_setup& draws, const std::vector<double>& values,
                               const std::string& name, evaluation how) {
    comparison_row row;
    // Every value is finite (finite_in_format refuses the others), so the
    // exact sum is a number; the check stays for a caller that lets one by.
    if (!compare_list_in(policy, values, row, draws, true, how)) {
        error_line(name + ": a value is no finite number");
        end_process(msg::input_conversion);
    }
    return row;
}

comparison read_values_and_compare(const std::string& file, arithmetic_policy policy, const draw_setup& draws,
                                   const values_column& column, evaluation how) {
    const std::string name = file == "-" ? "standard input" : file;
    const values_format format = values_format_of(policy, draws, how);
    values_list list = read_values_file(file, name, format, column);
    // The notes first: they often say why an error follows.
    for (const std::string& note : list.notes) error_line("note: " + note);
    if (!list.error.empty()) {
        error_line(list.error);
        end_process(list.status);
    }
    comparison c;
    c.data_file = name;
    c.format = policy.format;
    c.rounding = policy.mode;
    c.draws = draws;
    if (!format.binary32) {
        c.n = static_cast<std::int32_t>(list.format_values.size());
        c.rows.push_back(format_list_row(policy, draws, list.format_values, name, how));
        return c;
    }
    c.n = static_cast<std::int32_t>(list.values.size());
    c.rows.push_back(compare_list(list.values.data(), c.n, true, how));
    return c;
}
