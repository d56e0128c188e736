/*
 * Turns the text into rounded values in one pass: take a line, cut it into fields, convert each
 * field, stop at the first that fails. The fields are views into the caller's text, so nothing is
 * copied until an error message quotes one. The format decides which of the two vectors is filled;
 * values read before a failure stay there, so callers must look at error first.
 */
#include "compare/input/values_list.h"

#include <optional>

#include "base/failure_number.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The fields of one line, its comment removed.
std::vector<std::string_view> fields_of(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_separator(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_separator(line[i])) ++i;
        // Separators at the line's end leave start at its size; this test keeps them from adding
        // an empty field, so "1, ,2 " gives two.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

}  // namespace

values_list parse_values(std::string_view text, const values_format& format) {
    values_list r;
    bool header_possible = true;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::vector<std::string_view> fields = fields_of(line);
        if (fields.empty()) continue;
        if (header_possible) {
            // Cleared at the first line with fields, header or not: after "x y" and "1 2", a third
            // line "z" is an error.
            header_possible = false;
            bool any_number = false;
            for (std::string_view f : fields) any_number = any_number || decimal_to_binary64(f).has_value();
            if (!any_number) continue;
        }
        for (std::string_view f : fields) {
            if (!format.binary32) {
                const std::optional<double> v = finite_in_format(f, format);
                if (v) {
                    r.format_values.push_back(*v);
                    continue;
                }
                // In another format the exact sum is the reference, which
                // takes finite values only.
                r.error = "line " + std::to_string(line_number) + ": '" + std::string(f) + "' " +
                          refusal_in_format(f, format);
                // 1e6 in binary16 is a number out of range, so input_conversion; "abc" is no
                // number at all, so list_syntax.
                r.status = decimal_to_binary64(f) ? msg::input_conversion : msg::list_syntax;
                return r;
            }
            const std::optional<binary32> v = decimal_to_binary32(f);
            if (v) {
                r.values.push_back(*v);
                continue;
            }
            const bool number = decimal_to_binary64(f).has_value();
            r.error = "line " + std::to_string(line_number) + ": '" + std::string(f) +
                      (number ? "' is beyond the range of binary32" : "' is not a number");
            r.status = number ? msg::input_conversion : msg::list_syntax;
            return r;
        }
    }
    return r;
}
