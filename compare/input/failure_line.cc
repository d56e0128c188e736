/*
 * Turns a failure number and the point the reading had reached into one sentence, or an empty
 * string when there is nothing to add. failure_line picks the helper by number: end_of_file_line
 * and array_line build whole lines, while refusal gives only the ending that follows the shown
 * value. The helpers test count_read before they use mode or n, which mean nothing until the count
 * line has been read.
 */
#include "compare/input/failure_line.h"

#include "base/failure_number.h"
#include "compare/input/hazard_notes.h"
#include "compare/input/shown_text.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

std::string count_line(const std::string& text) { return "line 2: " + text; }

std::string plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// 24: where the file ends, against what the reading still needed.
std::string end_of_file_line(const reading_point& at, std::string_view file, evaluation how) {
    if (!at.count_read) {
        if (file.empty())
            return "line 1: the file is empty; sumerr reads the title from line 1, the count and the trace flag "
                   "from line 2";
        const std::size_t first_end = file.find('\n');
        if (first_end == std::string_view::npos || first_end + 1 == file.size())
            return count_line("the file ends before the count line, which holds the count and the trace flag (T or F)");
        return count_line("the file ends before the count line gives both the count and the trace flag (T or F)");
    }
    if (at.mode != run_mode::data_list) return "";
    if (at.n <= 0)
        return count_line("the count line asks for no value, but sumerr reads one line of values all the same, "
                          "and the file ends after the count line");
    const std::int64_t found = list_items_after_count_line(file, how);
    const std::string asked = "the count line asks for " + plural(at.n, "value", "values");
    // The items come from a separate scan of the file, which can reach n although the reading ran
    // out. No number is given then, as "only 5" would contradict a count of 5.
    if (found >= at.n) return count_line(asked + ", and the file ends before the last of them");
    return count_line(asked + ", but the file holds " + (found == 0 ? std::string("none") : "only " + std::to_string(found)) +
                      " after it");
}

// 179: the count against the largest array.
std::string array_line(const reading_point& at) {
    if (!at.count_read) return "";
    if (at.mode != run_mode::data_list)
        return count_line("the count line asks for " + plural(at.n, "decade", "decades") +
                          ", but a series table has at most " + std::to_string(series_decades_limit) + " decades");
    return count_line("the count line asks for " + plural(at.n, "value", "values") + ", but a data list holds at most " +
                      std::to_string(data_list_limit));
}

// 64: why the value is none, as it stands ('x', "x" and r* forms kept).
std::string refusal(const reading_point& at, const values_format& format) {
    const std::string_view v = at.value;
    // Tested first because the value then comes from the count line, where the format of the
    // list's values has no bearing.
    if (!at.count_read)
        return "is no count or trace flag: the count line holds the count, a whole number from -2147483648 to "
               "2147483647, then the trace flag, T or F";
    if (v.ends_with('*')) return "is no repeat count: a repeat count is a whole number of at most 2147483647";
    if (v.starts_with('\'') || v.starts_with('"')) return "is a quoted text, no number";
    // The order matters: text that is no number must be turned away here, so that what remains can
    // only have failed by its size. For example, 1e39 converts to binary64 but exceeds binary32's
    // largest number, about 3.4e38.
    if (!decimal_to_binary64(v, format.how)) return "is not a number";
    if (format.binary32) return "is beyond the range of binary32";
    return refusal_in_format(v, format);
}

}  // namespace

std::string failure_line(std::uint16_t number, const reading_point& at, std::optional<std::string_view> file,
                         const values_format& format) {
    switch (number) {
        // An absent file gives no line, but a present file of zero bytes does: end_of_file_line
        // reports it as empty.
        case msg::end_of_file: return file ? end_of_file_line(at, *file, format.how) : "";
        case msg::array_size_overflow: return array_line(at);
        case msg::input_conversion: {
            if (at.line == 0) return "";
            // A quoted text is shown with its own quotes.
            const bool quoted = at.value.starts_with('\'') || at.value.starts_with('"');
            std::string line = "line " + std::to_string(at.line) + ": ";
            if (!quoted) line += '\'';
            line += shown_text(at.value);
            if (!quoted) line += '\'';
            return line + " " + refusal(at, format);
        }
        default: return "";
    }
}
