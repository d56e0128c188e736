#include "compare/input_run.h"

#include <limits>

#include "base/failure_number.h"
#include "compare/input/file_text.h"
#include "compare/input/hazard_notes.h"
#include "compare/input/values_list.h"
#include "compare/rows/list_comparison.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/files.h"

namespace {

void error_line(const std::string& text) {
    const std::string line = "sumerr-compare: " + text + "\n";
    int ignored = 0;
    write_all(standard_error_fd, line.data(), line.size(), ignored);
}

}  // namespace

comparison read_values_and_compare(const std::string& file) {
    const std::string name = file == "-" ? "standard input" : file;
    const file_text text = read_file_text(file);
    if (!text.read) {
        char scratch[256];
        error_line("cannot read " + name + ": " + system_text(text.error, scratch, sizeof scratch));
        end_process(text.not_found ? msg::file_not_found : msg::open_failure);
    }
    values_list list = parse_values(text.bytes);
    if (list.error.empty() && list.values.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        list.error = "more values than a list can hold";
        list.status = msg::input_conversion;
    }
    if (!list.error.empty()) {
        error_line(name + " " + list.error);
        end_process(list.status);
    }
    comparison c;
    c.data_file = name;
    c.n = static_cast<std::int32_t>(list.values.size());
    c.rows.push_back(compare_list(list.values.data(), c.n));
    return c;
}

void print_hazard_notes(const std::string& data_file) {
    // The data file's name is a name, never standard input.
    const file_text text = read_file_text(data_file == "-" ? "./-" : data_file);
    if (!text.read || !text.regular) return;
    for (const std::string& note : hazard_notes(text.bytes)) error_line("note: " + data_file + " " + note);
}
