#include "compare/compare_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
#include "compare/rows/series_decades.h"
#include "compare/rows/trials.h"
#include "recio/convert/decimal_to_binary.h"
#include "recio/failure/error_stream.h"
#include "recio/failure/failure_report.h"
#include "recio/failure/process_end.h"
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

// A file the run reads, by identity, and the words a message names it by.
struct run_input {
    file_identity id;
    std::string what;
};

// The files the run reads, by identity, never by name: the data file by any
// name or link, and the file behind standard input when the data comes from
// the console (CON, CONIN$; `--csv d.dat < d.dat`, `--csv /dev/stdin`) or
// --values reads it ("-"); the file of --values.
std::vector<run_input> run_inputs(const compare_options& options) {
    std::vector<run_input> inputs;
    const auto add_descriptor = [&inputs](int fd, const char* what) {
        file_identity id;
        if (identity_of_descriptor(fd, id)) inputs.push_back({id, what});
    };
    const auto add_name = [&inputs](const std::string& name, const char* what) {
        file_identity id;
        if (identity_of_name(name.c_str(), id)) inputs.push_back({id, what});
    };
    if (!options.data_file.empty()) {
        constexpr const char* data = "the data file";
        switch (prepare_data_file_name(options.data_file, "").device) {
            case console_device::console:
            case console_device::console_input: add_descriptor(standard_input_fd, data); break;
            case console_device::console_output: add_descriptor(standard_output_fd, data); break;
            case console_device::error_output: add_descriptor(standard_error_fd, data); break;
            case console_device::none: add_name(options.data_file, data); break;
        }
    }
    if (!options.values_file.empty()) {
        constexpr const char* values = "the file of --values";
        if (options.values_file == "-") {
            add_descriptor(standard_input_fd, values);
        } else {
            add_name(options.values_file, values);
        }
    }
    return inputs;
}

// The inputs as output_conflict found them, before the work.
std::vector<run_input> inputs_at_start;

bool names_input(const char* out, const run_input& input) {
    file_identity id;
    return identity_of_name(out, id) && id == input.id;
}

// What went wrong writing the output `name`, for its line.
std::string written_problem(const std::string& name, const output_result& r, const std::vector<run_input>& inputs) {
    const std::string quoted = "'" + name + "'";
    switch (r.outcome) {
        case output_write::written: break;
        case output_write::is_input:
            return "cannot write " + quoted + ": it now leads to " + inputs[r.input].what + ", which is never written";
        case output_write::dangling_link:
            return "cannot write " + quoted + ": it is a symbolic link to a file that does not exist";
        case output_write::no_reader: return "cannot write " + quoted + ": no process reads this FIFO";
        case output_write::failed: break;
    }
    char scratch[256];
    return "cannot write " + quoted + ": " + system_text(r.error, scratch, sizeof scratch);
}

// The progress of a long run, one line on standard error rewritten in place,
// when standard error is a terminal and the work is long: more than about a
// second. With shortcuts no series of 9 decades takes that long (the 16-bit
// formats take their runs of equal terms whole, binary64 its frames and
// chunks side by side); a series on the plain path does.
class progress_line {
public:
    progress_line(std::int64_t total_terms, std::int32_t rows)
        : rows_(rows), total_(total_terms), start_(std::chrono::steady_clock::now()) {
        shown_ = kind_of(standard_error_fd) == file_kind::terminal;
    }
    ~progress_line() {
        if (written_) put("\r\033[K", false);
    }
    void operator()(std::int32_t rows_done, std::int64_t terms_done) {
        if (!shown_) return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (seconds < 1.0 && !written_) return;
        char line[160];
        std::snprintf(line, sizeof line, "\rsumerr-compare: %d of %d rows, %lld of %lld terms, %.3g terms per second ",
                      static_cast<int>(rows_done), static_cast<int>(rows_), static_cast<long long>(terms_done),
                      static_cast<long long>(total_), seconds > 0 ? static_cast<double>(terms_done) / seconds : 0.0);
        put(line, true);
        written_ = true;
    }

private:
    // A report that ends the process meanwhile (Ctrl-C) comes before or
    // after the write, never inside it, and begins on a line of its own.
    static void put(const std::string& text, bool open) {
        begin_record_write();
        int ignored = 0;
        write_all(standard_error_fd, text.data(), text.size(), ignored);
        set_error_line_open(open);
        end_record_write();
    }
    std::int32_t rows_;
    std::int64_t total_;
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
    bool written_ = false;
};

// The values of a data file's own list in a format other than binary32 by
// sumerr's rule: each the decimal rounded once to it. The list reader ends
// the run with 64 at a number without a finite value there, as at a binary32
// value beyond binary32's range (the line before the report says why). The
// reader converts the values one by one in their order, so the count of
// conversions is the value's place (a stochastic mode's draw).
class format_conversion final : public value_conversion {
public:
    explicit format_conversion(const values_format& format) : format_(format) {}

    bool convert(std::string_view chars, double& out) const override {
        const std::optional<double> v = finite_in_format(chars, format_, converted_++);
        if (v) out = *v;
        return v.has_value();
    }

private:
    values_format format_;
    mutable std::uint64_t converted_ = 0;
};

}  // namespace

comparison read_and_compare(const std::string& data_file, arithmetic_policy policy, const draw_setup& draws,
                            evaluation how, series_extent extent, prefix_request prefixes,
                            const method_choice& choice, std::optional<number_format> accumulate, std::int64_t trials) {
    const number_format format = policy.format;  // the terms'
    // sumerr's own paths: binary32 to nearest.
    const bool sumerrs = policy == binary32_nearest;
    comparison c;
    c.format = accumulate.value_or(format);
    if (c.format != format) c.terms_format = format;
    c.rounding = policy.mode;
    c.draws = draws;
    c.methods = choice;
    c.data_file = data_file;
    open_data_file_read_only(data_file);
    // The same reading as sumerr's, with the same failures: for a series the
    // term array is created (179 beyond 9 decades, 41) and never touched. The
    // trace flag is read and left aside: sumerr's trace goes into the data
    // file, which is never written here. A failure's report comes after the
    // file's notes and a line on the failure.
    const values_format values = values_format_of(policy, draws, how);
    noted_data_file data(data_file, values);
    data_request request = read_data_parameters(data);
    data.count_line_read(request);
    c.mode = request.mode;
    c.n = request.n;
    if (extent.asked() && request.mode == run_mode::data_list)
        usage_failure("--decades and --until-it-stops belong to a series: the data file '" + data_file +
                      "' holds a list of values");
    if (prefixes.asked && request.mode != run_mode::data_list)
        usage_failure("--prefixes belongs to a list: the data file '" + data_file + "' asks for the " +
                      series_title(request.mode) + ", whose rows are its prefixes at 10, 100, ... terms already");
    c.prefixes = prefixes;
    const std::vector<std::int64_t> ends =
        request.mode == run_mode::data_list ? checked_prefix_ends(prefixes, request.n, "the data file '" + data_file + "'")
                                            : std::vector<std::int64_t>{};
    if (!sumerrs && request.mode == run_mode::data_list) {
        const format_conversion conversion(values);
        const std::vector<double> list = read_converted_terms(data, request, conversion);
        data.reading_done();
        format_list_trials(c, trials, list, ends, data_file, how);
        return c;
    }
    read_terms(data, request, how);
    data.reading_done();
    if (c.terms_format && !extent.asked()) {
        // The terms in --format, every sum in the accumulate format.
        if (request.mode == run_mode::data_list) {
            const std::vector<double> list(request.terms, request.terms + request.n);
            format_list_trials(c, trials, list, ends, data_file, how);
        } else {
            progress_line progress(decade_end(request.n) * trials, request.n * static_cast<std::int32_t>(trials));
            compare_series_trials(c, trials, request.n, request.mode == run_mode::alternating, how,
                                  [&progress](std::int32_t rows, std::int64_t terms) { progress(rows, terms); });
        }
        return c;
    }
    if (extent.asked()) {
        const bool alternating = request.mode == run_mode::alternating;
        const std::int32_t decades = extent.decades != 0 ? extent.decades : request.n;
        c.decades_asked = extent.decades;
        progress_line progress(decade_end(decades) * trials, decades * static_cast<std::int32_t>(trials));
        const auto report = [&progress](std::int32_t rows, std::int64_t terms) { progress(rows, terms); };
        if (policy.to_nearest()) {
            c.rows = series_decades(c.format, decades, alternating, report, how, choice, format);
        } else {
            compare_series_trials(c, trials, decades, alternating, how, report);
        }
        if (extent.until_it_stops) c.stop = ordinary_stop_in(c.format, alternating, format);
    } else if (!sumerrs) {
        progress_line progress(decade_end(request.n) * trials, request.n * static_cast<std::int32_t>(trials));
        compare_series_trials(c, trials, request.n, request.mode == run_mode::alternating, how,
                              [&progress](std::int32_t rows, std::int64_t terms) { progress(rows, terms); });
    } else if (request.mode == run_mode::data_list) {
        c.rows = compare_list_prefixes(request.terms, ends, true, how, sumerr_sums_from::engine, choice);
        c.values_plain = request.plain_values;
        c.values_place = request.values_place;
    } else {
        c.rows = compare_series(request.n, request.mode == run_mode::alternating, true, how, sumerr_sums_from::engine,
                                choice);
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
    // Written over the run's inputs as they are now, and as they were when
    // the run began (one may have been renamed meanwhile).
    std::vector<run_input> inputs = run_inputs(options);
    inputs.insert(inputs.end(), inputs_at_start.begin(), inputs_at_start.end());
    std::vector<file_identity> identities;
    for (const run_input& i : inputs) identities.push_back(i.id);
    // "--csv -": standard output carries the CSV alone, for a script to read.
    const bool csv_to_standard_output = options.csv_file == "-";
    if (!csv_to_standard_output) write_standard_output(table);
    if (csv_to_standard_output) {
        write_standard_output(comparison_csv(c));
    } else if (!options.csv_file.empty()) {
        const output_result r = write_whole_file(options.csv_file.c_str(), comparison_csv(c), identities);
        if (r.outcome != output_write::written) output_failure(written_problem(options.csv_file, r, inputs));
    }
    if (!options.plot_file.empty()) {
        output_result r;
        const std::string problem = draw_plot(c, options, identities, r);
        if (!problem.empty()) output_failure(problem + "; the plot '" + options.plot_file + "' is not drawn");
        if (r.outcome != output_write::written) output_failure(written_problem(options.plot_file, r, inputs));
    }
}

std::string output_conflict(const compare_options& options) {
    // gnuplot takes the plot's name inside its own strings, which cannot hold
    // a line break (the CSV's name is never handed to it).
    if (options.plot_file.find('\n') != std::string::npos)
        return "a file name with a line break cannot be handed to gnuplot";
    inputs_at_start = run_inputs(options);
    for (const std::string* out : {&options.csv_file, &options.plot_file}) {
        if (out->empty() || *out == "-") continue;
        for (const run_input& input : inputs_at_start) {
            if (names_input(out->c_str(), input))
                return "'" + *out + "' is " + input.what + ", which is never written";
        }
        if (is_dangling_link(out->c_str()))
            return "'" + *out + "' is a symbolic link to a file that does not exist; give the file's own name";
    }
    if (!options.csv_file.empty() && options.csv_file == options.plot_file)
        return "--csv and --plot name the same file";
    if (!options.csv_file.empty() && same_existing_file(options.csv_file.c_str(), options.plot_file.c_str()))
        return "--csv and --plot name the same file";
    return "";
}
