#include "compare/output/plot.h"

#include "compare/output/csv.h"
#include "compare/output/plot_script.h"
#include "recio/platform/child_program.h"
#include "recio/platform/files.h"
#include "recio/platform/output_file.h"

namespace {

std::string system_reason(int error) {
    char scratch[256];
    return system_text(error, scratch, sizeof scratch);
}

std::string run_gnuplot(const std::string& script) {
    const child_end end = run_with_input({"gnuplot"}, script);
    if (!end.started) return "cannot run gnuplot: " + system_reason(end.error);
    if (end.signal != 0) return "gnuplot was ended by signal " + std::to_string(end.signal);
    if (end.exit_status != 0) return "gnuplot failed (exit status " + std::to_string(end.exit_status) + ")";
    if (end.error != 0) return "cannot hand the script to gnuplot: " + system_reason(end.error);
    return "";
}

}  // namespace

std::string draw_plot(const comparison& c, const output_options& options) {
    if (!options.csv_file.empty()) return run_gnuplot(plot_script(c, options, options.csv_file));
    std::string csv_path;
    int error = 0;
    if (!write_temporary_file(comparison_csv(c), csv_path, error)) {
        return "cannot write the plot's data to a temporary file: " + system_reason(error);
    }
    const std::string problem = run_gnuplot(plot_script(c, options, csv_path));
    remove_file(csv_path.c_str());
    return problem;
}
