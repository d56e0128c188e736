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

values_format values_format_of(number_format format, evaluation how) {
    const arithmetic_policy policy = policy_of(format);
    const format_traits t = policy.facts();
    values_format f;
    f.binary32 = format == number_format::fp32;
    f.binary64 = format == number_format::fp64;
    f.precision = t.precision;
    f.min_exponent = t.min_exponent;
    f.max_exponent = t.max_exponent;
    f.infinities = t.infinities;
    f.name = t.name;
    f.rounding = policy.mode;
    f.how = how;
    return f;
}

comparison_row format_list_row(number_format format, const std::vector<double>& values, const std::string& name,
                               evaluation how) {
    comparison_row row;
    // Every value is finite (finite_in_format refuses the others), so the
    // exact sum is a number; the check stays for a caller that lets one by.
    if (!compare_list_in(format, values, row, true, how)) {
        error_line(name + ": a value is no finite number");
        end_process(msg::input_conversion);
    }
    return row;
}

comparison read_values_and_compare(const std::string& file, number_format format, const values_column& column,
                                   evaluation how, std::optional<number_format> accumulate) {
    const std::string name = file == "-" ? "standard input" : file;
    values_list list = read_values_file(file, name, values_format_of(format, how), column);
    // The notes first: they often say why an error follows.
    for (const std::string& note : list.notes) error_line("note: " + note);
    if (!list.error.empty()) {
        error_line(list.error);
        end_process(list.status);
    }
    comparison c;
    c.data_file = name;
    c.format = accumulate.value_or(format);
    if (c.format != format) {
        // The values, numbers of `format`, summed in the accumulate format.
        c.terms_format = format;
        std::vector<double> values = list.format_values;
        if (format == number_format::fp32) values.assign(list.values.begin(), list.values.end());
        c.n = static_cast<std::int32_t>(values.size());
        c.rows.push_back(format_list_row(c.format, values, name, how));
        return c;
    }
    if (format != number_format::fp32) {
        c.n = static_cast<std::int32_t>(list.format_values.size());
        c.rows.push_back(format_list_row(format, list.format_values, name, how));
        return c;
    }
    c.n = static_cast<std::int32_t>(list.values.size());
    c.rows.push_back(compare_list(list.values.data(), c.n, true, how));
    return c;
}
