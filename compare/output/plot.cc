/*
 * Turns a comparison into a picture file by feeding a generated script to a gnuplot child process.
 * draw_plot settles which CSV the script reads; run_gnuplot then runs the child, collects the
 * picture from its standard output and writes it out only after the run succeeded. Failures travel
 * back as message text, an empty string meaning success.
 */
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

std::string run_gnuplot(const std::string& script, const std::string& plot_file, bool& write_failed) {
    std::string picture;
    const child_end end = run_with_input({"gnuplot"}, to_standard_output(script, plot_file), &picture);
    // When the child never started, error holds the reason; once it has run, the way it ended is
    // reported ahead of any trouble passing it the script.
    if (!end.started) return "cannot run gnuplot: " + system_reason(end.error);
    if (end.signal != 0) return "gnuplot was ended by signal " + std::to_string(end.signal);
    if (end.exit_status != 0) return "gnuplot failed (exit status " + std::to_string(end.exit_status) + ")";
    if (end.error != 0) return "cannot hand the script to gnuplot: " + system_reason(end.error);
    int error = 0;
    if (!write_whole_file(plot_file.c_str(), picture, error)) {
        write_failed = true;
        return "cannot write '" + plot_file + "': " + system_reason(error);
    }
    return "";
}

}  // namespace

std::string draw_plot(const comparison& c, const output_options& options, bool& write_failed) {
    write_failed = false;
    if (!options.csv_file.empty())
        return run_gnuplot(plot_script(c, options, options.csv_file), options.plot_file, write_failed);
    std::string csv_path;
    int error = 0;
    if (!write_temporary_file(comparison_csv(c), csv_path, error)) {
        return "cannot write the plot's data to a temporary file: " + system_reason(error);
    }
    const std::string problem = run_gnuplot(plot_script(c, options, csv_path), options.plot_file, write_failed);
    // Runs after gnuplot has ended, since the script names this file as its data, and on failure
    // too, which is why the result is held in problem first.
    remove_file(csv_path.c_str());
    return problem;
}
