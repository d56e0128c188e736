#include "compare/compare_run.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/decade.h"
#include "base/failure_number.h"
#include "compare/data_file_notes.h"
#include "compare/input_run.h"
#include "compare/output/csv.h"
#include "compare/output/plot.h"
#include "compare/output/table.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/series_comparison.h"
#include "recio/failure/failure_report.h"
#include "recio/input/data_file.h"
#include "recio/platform/files.h"
#include "recio/platform/output_file.h"
#include "recio/records/data_file_name.h"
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

// True when the output name `out` leads to the file the data is read from,
// by identity (device and inode), never by name: the data file by any name or
// link, and also the file behind standard input when the data comes from
// the console (CON, CONIN$; `--csv d.dat < d.dat`, `--csv /dev/stdin`).
bool is_data_file(const char* out, const std::string& data_file) {
    switch (prepare_data_file_name(data_file, "").device) {
        case console_device::console:
        case console_device::console_input: return names_open_file(out, standard_input_fd);
        case console_device::console_output: return names_open_file(out, standard_output_fd);
        case console_device::error_output: return names_open_file(out, standard_error_fd);
        case console_device::none: break;
    }
    return same_existing_file(out, data_file.c_str());
}

bool is_values_file(const char* out, const std::string& values_file) {
    if (values_file == "-") return names_open_file(out, standard_input_fd);
    return same_existing_file(out, values_file.c_str());
}

// The progress of a long run, one line on standard error rewritten in place,
// when standard error is a terminal and the work is long: more than about a
// second, which the format's series passes take from 10^8 terms on (10^7
// for binary64, whose wider sums are in software binary128).
class progress_line {
public:
    progress_line(std::int64_t total_terms, std::int32_t rows)
        : rows_(rows), total_(total_terms), start_(std::chrono::steady_clock::now()) {
        shown_ = kind_of(standard_error_fd) == file_kind::terminal;
    }
    ~progress_line() {
        if (written_) put("\r\033[K");
    }
    void operator()(std::int32_t rows_done, std::int64_t terms_done) {
        if (!shown_) return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (seconds < 1.0 && !written_) return;
        char line[160];
        std::snprintf(line, sizeof line, "\rsumerr-compare: %d of %d rows, %lld of %lld terms, %.3g terms per second ",
                      static_cast<int>(rows_done), static_cast<int>(rows_), static_cast<long long>(terms_done),
                      static_cast<long long>(total_), seconds > 0 ? static_cast<double>(terms_done) / seconds : 0.0);
        put(line);
        written_ = true;
    }

private:
    static void put(const std::string& text) {
        int ignored = 0;
        write_all(standard_error_fd, text.data(), text.size(), ignored);
    }
    std::int32_t rows_;
    std::int64_t total_;
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
    bool written_ = false;
};

// The values of a data file's own list in a format other than binary32: each
// the decimal rounded once to it. The list reader ends the run with 64 at a
// number without a finite value there, as at a binary32 value beyond
// binary32's range (the line before the report says why).
class format_conversion final : public value_conversion {
public:
    explicit format_conversion(const values_format& format) : format_(format) {}

    bool convert(std::string_view chars, double& out) const override {
        const std::optional<double> v = finite_in_format(chars, format_);
        if (v) out = *v;
        return v.has_value();
    }

private:
    values_format format_;
};

}  // namespace

comparison read_and_compare(const std::string& data_file, number_format format) {
    comparison c;
    c.format = format;
    c.data_file = data_file;
    open_data_file_read_only(data_file);
    // The same reading as sumerr's, with the same failures: for a series the
    // term array is created (179 beyond 9 decades, 41) and never touched. The
    // trace flag is read and left aside: sumerr's trace goes into the data
    // file, which is never written here. A failure's report comes after the
    // file's notes and a line on the failure.
    noted_data_file data(data_file, format);
    data_request request = read_data_parameters(data);
    data.count_line_read(request);
    c.mode = request.mode;
    c.n = request.n;
    if (format != number_format::fp32 && request.mode == run_mode::data_list) {
        const format_conversion conversion(values_format_of(format));
        const std::vector<double> values = read_converted_terms(data, request, conversion);
        data.reading_done();
        c.rows.push_back(format_list_row(format, values, data_file));
        return c;
    }
    read_terms(data, request);
    data.reading_done();
    if (format != number_format::fp32) {
        progress_line progress(decade_end(request.n), request.n);
        c.rows = compare_series_in(format, request.n, request.mode == run_mode::alternating,
                                   [&progress](std::int32_t rows, std::int64_t terms) { progress(rows, terms); });
    } else if (request.mode == run_mode::data_list) {
        c.rows.push_back(compare_list(request.terms, request.n));
        c.values_plain = request.plain_values;
        c.values_place = request.values_place;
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
        bool write_failed = false;
        const std::string problem = draw_plot(c, plot_options, write_failed);
        if (write_failed) output_failure(problem);
        if (!problem.empty()) output_failure(problem + "; the plot '" + options.plot_file + "' is not drawn");
    }
}

std::string output_conflict(const compare_options& options) {
    // gnuplot takes the names inside its own strings, which cannot hold a line break.
    if (!options.plot_file.empty() &&
        (options.plot_file.find('\n') != std::string::npos || options.csv_file.find('\n') != std::string::npos))
        return "a file name with a line break cannot be handed to gnuplot";
    for (const std::string* out : {&options.csv_file, &options.plot_file}) {
        if (out->empty() || *out == "-") continue;
        if (!options.data_file.empty() && is_data_file(out->c_str(), options.data_file))
            return "'" + *out + "' is the data file, which is never written";
        // The file of --values, also when it is standard input: by identity.
        if (!options.values_file.empty() && is_values_file(out->c_str(), options.values_file))
            return "'" + *out + "' is the file of --values, which is never written";
    }
    if (!options.csv_file.empty() && options.csv_file == options.plot_file)
        return "--csv and --plot name the same file";
    if (!options.csv_file.empty() && same_existing_file(options.csv_file.c_str(), options.plot_file.c_str()))
        return "--csv and --plot name the same file";
    return "";
}
