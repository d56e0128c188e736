#include "compare/output/plot.h"

#include <cmath>

#include "compare/output/csv.h"
#include "compare/output/number_text.h"
#include "compare/output/plot_script.h"
#include "compare/output/trials_plot.h"
#include "recio/platform/child_program.h"
#include "recio/platform/files.h"
#include "recio/platform/leftovers.h"

namespace {

std::string system_reason(int error) {
    char scratch[256];
    return system_text(error, scratch, sizeof scratch);
}

// gnuplot does not report a picture it could not write (a full disk): it
// draws onto its standard output, a pipe, and the picture is written here,
// checked, replacing the plot file whole (see write_whole_file).
std::string to_standard_output(std::string script, const std::string& plot_file) {
    // Must match the line from plot_terminal byte for byte, hence the same quoting: it's.svg is
    // sought as 'it''s.svg'. Without a match the script goes out unchanged.
    const std::string named = "set output " + gnuplot_quoted(plot_file) + "\n";
    const std::size_t at = script.find(named);
    if (at != std::string::npos) script.replace(at, named.size(), "set output\n");
    return script;
}

std::string run_gnuplot(const std::string& script, const output_options& options,
                        std::span<const file_identity> inputs, output_result& written) {
    std::string picture;
    const auto limit_ms = static_cast<long long>(std::ceil(options.plot_time_limit * 1000));
    const std::string input = to_standard_output(script, options.plot_file);
    const child_end end = run_with_input({"gnuplot"}, input, &picture, limit_ms);
    if (!end.started) return "cannot run gnuplot: " + system_reason(end.error);
    if (end.timed_out)
        return "gnuplot did not finish within " + real_text(options.plot_time_limit, 6) +
               " seconds (--plot-time-limit) and was ended";
    if (end.signal != 0) return "gnuplot was ended by signal " + std::to_string(end.signal);
    if (end.exit_status != 0) return "gnuplot failed (exit status " + std::to_string(end.exit_status) + ")";
    if (end.error != 0) return "cannot hand the script to gnuplot: " + system_reason(end.error);
    written = write_whole_file(options.plot_file.c_str(), picture, inputs);
    return "";
}

}  // namespace

std::string draw_plot(const comparison& c, const output_options& options, std::span<const file_identity> inputs,
                      output_result& written) {
    std::string csv_path;
    int error = 0;
    // With trials the plot reads each method's mean and its band, row by row.
    const std::string data = c.trial_rows.empty() ? comparison_csv(c, false) : trials_plot_data(c);
    if (!write_temporary_file(data, csv_path, error)) {
        return "cannot write the plot's data to a temporary file (in $TMPDIR or /tmp): " + system_reason(error);
    }
    const std::string problem = run_gnuplot(plot_script(c, options, csv_path), options, inputs, written);
    remove_temporary(csv_path);
    return problem;
}
