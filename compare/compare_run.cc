#include "compare/compare_run.h"

#include "base/failure_number.h"
#include "compare/output/csv.h"
#include "compare/rows/list_comparison.h"
#include "compare/output/plot.h"
#include "compare/rows/series_comparison.h"
#include "compare/output/table.h"
#include "recio/failure/failure_report.h"
#include "recio/input/data_file.h"
#include "recio/platform/files.h"
#include "recio/platform/output_file.h"
#include "recio/records/unit_record_source.h"
#include "recio/records/units.h"

namespace {

[[noreturn]] void output_failure(const std::string& problem) {
    const std::string line = "sumerr-compare: " + problem + "\n";
    int ignored = 0;
    write_all(standard_error_fd, line.data(), line.size(), ignored);
    end_process(msg::write_error);
}

[[noreturn]] void write_failure(const std::string& what, int error) {
    char scratch[256];
    output_failure("cannot write " + what + ": " + system_text(error, scratch, sizeof scratch));
}

}  // namespace

comparison read_and_compare(const std::string& data_file) {
    comparison c;
    c.data_file = data_file;
    open_data_file_read_only(data_file);
    unit_record_source data(data_file_unit);
    // The same reading as sumerr's, with the same failures: for a series the
    // term array is created (179 beyond 9 decades, 41) and never touched. The
    // trace flag is read and left aside: sumerr's trace goes into the data
    // file, which is never written here.
    const data_request request = read_data_file(data);
    c.mode = request.mode;
    c.n = request.n;
    if (request.mode == run_mode::data_list) {
        c.rows.push_back(compare_list(request.terms, request.n));
    } else {
        c.rows = compare_series(request.n, request.mode == run_mode::alternating);
    }
    return c;
}

void write_standard_output(const std::string& text) {
    int error = 0;
    if (!write_all(standard_output_fd, text.data(), text.size(), error)) write_failure("standard output", error);
}

void write_outputs(const comparison& c, const compare_options& options) {
    write_outputs(c, options, comparison_table(c, options.methods));
}

void write_outputs(const comparison& c, const compare_options& options, const std::string& table) {
    // "--csv -": standard output carries the CSV alone, for a script to read.
    const bool csv_to_standard_output = options.csv_file == "-";
    if (!csv_to_standard_output) write_standard_output(table);
    int error = 0;
    if (csv_to_standard_output) {
        write_standard_output(comparison_csv(c));
    } else if (!options.csv_file.empty()) {
        const std::string csv = comparison_csv(c);
        if (!write_whole_file(options.csv_file.c_str(), csv, error)) write_failure("'" + options.csv_file + "'", error);
    }
    if (!options.plot_file.empty()) {
        output_options plot_options = options;
        if (csv_to_standard_output) plot_options.csv_file.clear();  // the plot is fed a temporary CSV
        const std::string problem = draw_plot(c, plot_options);
        if (!problem.empty()) output_failure(problem + "; the plot '" + options.plot_file + "' is not drawn");
    }
}

std::string output_conflict(const compare_options& options) {
    // gnuplot takes the names inside its own strings, which cannot hold a line break.
    if (!options.plot_file.empty() &&
        (options.plot_file.find('\n') != std::string::npos || options.csv_file.find('\n') != std::string::npos))
        return "a file name with a line break cannot be handed to gnuplot";
    const char* data = options.data_file.c_str();
    // The file of --values, also when it is standard input: by identity.
    const std::string values = options.values_file == "-" ? "/dev/stdin" : options.values_file;
    for (const std::string* out : {&options.csv_file, &options.plot_file}) {
        if (out->empty() || *out == "-") continue;
        if (same_existing_file(out->c_str(), data)) return "'" + *out + "' is the data file, which is never written";
        if (!values.empty() && same_existing_file(out->c_str(), values.c_str()))
            return "'" + *out + "' is the file of --values, which is never written";
    }
    if (!options.csv_file.empty() && options.csv_file == options.plot_file)
        return "--csv and --plot name the same file";
    if (!options.csv_file.empty() && same_existing_file(options.csv_file.c_str(), options.plot_file.c_str()))
        return "--csv and --plot name the same file";
    return "";
}
