/*
 * Turns the chosen count, condition number and seed into a new data file. The list is drawn and
 * formatted wholly in memory, then handed to a single creating step, and the success line is
 * printed only once that step reports the file created. Both outcomes end the process: an error
 * through stop, with its message and status, success through finish_run.
 */
#include "compare/generate_run.h"

#include "base/exit_status.h"
#include "base/failure_number.h"
#include "compare/compare_run.h"
#include "compare/generate/ill_conditioned.h"
#include "compare/output/number_text.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/files.h"
#include "recio/platform/new_file.h"
#include "recio/platform/random_seed.h"

namespace {


[[noreturn]] void stop(const std::string& problem, int status) {
    const std::string line = "sumerr-compare: " + problem + "\n";
    int ignored = 0;
    // If standard error cannot be written either, the exit status alone carries the outcome.
    write_all(standard_error_fd, line.data(), line.size(), ignored);
    end_process(status);
}

}  // namespace

std::string generated_list_text(const std::string& title, const std::vector<binary32>& values) {
    std::string text = title + "\n" + std::to_string(values.size()) + " F\n";
    constexpr std::size_t per_line = 5;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += binary32_text(values[i]);
        // The last value ends its line even when the line is short, so 7 values give lines of 5
        // and 2, and 10 values leave no blank line after the second.
        text += (i + 1) % per_line == 0 || i + 1 == values.size() ? '\n' : ' ';
    }
    return text;
}

void generate_list_file(const compare_options& options) {
    const char* path = options.data_file.c_str();
    const std::string name = "'" + options.data_file + "'";
    // Checked first only to spare the work: the file is created below by a
    // step that refuses an existing name whatever happened meanwhile.
    if (name_taken(path)) stop(name + " exists; --generate never replaces a file", exit_usage);
    // A drawn seed is also recorded in the title and the closing line, so a run without a given
    // seed can be repeated.
    const std::uint64_t seed = options.seed_given ? options.seed : random_seed();
    const ill_conditioned_list list = generate_ill_conditioned(options.generate_count, options.condition, seed);
    // The title must not begin with Arm or Alt: sumerr would read a series.
    const std::string title = "Ill-conditioned sum: " + std::to_string(list.values.size()) +
                              " values, condition number " + real_text(options.condition, 3) +
                              " asked (sumerr-compare --seed " + std::to_string(seed) + ")";
    int error = 0;
    switch (create_new_file(path, generated_list_text(title, list.values), error)) {
        case new_file_result::created: break;
        case new_file_result::exists: stop(name + " exists; --generate never replaces a file", exit_usage);
        case new_file_result::failed: {
            char scratch[256];
            stop("cannot write " + name + ": " + system_text(error, scratch, sizeof scratch), msg::write_error);
        }
    }
    // The condition reached is told only here, since the title holds just the one asked for.
    write_standard_output("sumerr-compare: wrote " + options.data_file + ": " + std::to_string(list.values.size()) +
                          " values, condition number " + real_text(list.condition, 3) + " (asked " +
                          real_text(options.condition, 3) + ", seed " + std::to_string(seed) + ")\n");
    finish_run();
}
