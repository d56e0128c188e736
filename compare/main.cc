// sumerr-compare: the process entry. Compares summation methods on a sumerr
// data file (see compare/arguments.cc for the command line).
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "compare/arguments.h"
#include "compare/compare_run.h"
#include "compare/data_file_notes.h"
#include "compare/figures/probabilistic_bounds.h"
#include "compare/formats/custom_format.h"
#include "compare/generate_run.h"
#include "compare/input_run.h"
#include "compare/sweep_run.h"
#include "recio/failure/failure_handling.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/files.h"

// Turns the command line into one parsed_arguments value and then takes the first mode that
// applies: help, version, list generation, condition sweep, or a comparison of a values file or a
// data file. The branches have no return or else, so each mode depends on its last call ending the
// process; otherwise control would fall into the next mode.
int main(int argc, char** argv) {
    init_failure_handling();
    // Skips the program name; with argc 0 the range is argv to argv, empty, where argv + 1 would
    // start past its end.
    const parsed_arguments parsed = parse_arguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    const compare_options& options = parsed.options;
    if (!parsed.error.empty()) usage_failure(parsed.error);
    // Tested before version, so help wins when both are given.
    if (options.help) {
        write_standard_output(compare_usage_text());
        finish_run();
    }
    if (options.version) {
        write_standard_output(compare_version_text());
        finish_run();
    }
    if (options.generate_count != 0) generate_list_file(options);
    // A custom format's facts, before any row is made; read-only after.
    if (options.format == number_format::custom || options.accumulate == number_format::custom)
        set_custom_format(options.custom_facts);
    const std::string conflict = output_conflict(options);
    if (!conflict.empty()) usage_failure(conflict);
    if (options.condition_sweep) run_condition_sweep(options);
    // A non-empty values_file takes precedence: data_file, decades and until_it_stops are then not
    // read here.
    if (!options.values_file.empty()) {
        comparison c = read_values_and_compare(options.values_file, options.policy(), options.draws(), options.column,
                                               options.how, options.prefixes, options.choice(), options.accumulate,
                                        options.trial_count());
        // Needs the finished comparison's own policy, and must be set before write_outputs
        // receives c.
        c.confidence = shown_confidence(options.confidence, c.policy());
        write_outputs(c, options);
    } else {
        comparison c = read_and_compare(options.data_file, options.policy(), options.draws(), options.how,
                                        {options.decades, options.until_it_stops}, options.prefixes,
                                        options.choice(), options.accumulate,
                                        options.trial_count());
        c.confidence = shown_confidence(options.confidence, c.policy());
        print_hazard_notes(options.data_file, c, options.how);
        write_outputs(c, options);
    }
    finish_run();
}
