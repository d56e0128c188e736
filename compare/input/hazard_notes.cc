#include "compare/input/hazard_notes.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "recio/convert/decimal_to_binary.h"
#include "recio/input/data_file.h"

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::vector<std::string_view> lines_of(std::string_view file) {
    std::vector<std::string_view> lines;
    while (!file.empty()) {
        const std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
    }
    return lines;
}

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

run_mode mode_of_text(std::string_view title) {
    char control[3] = {' ', ' ', ' '};
    for (std::size_t i = 0; i < 3 && i < title.size(); ++i) control[i] = title[i];
    return mode_of(control);
}

const char* series_words(run_mode mode) {
    return mode == run_mode::alternating ? "the alternating series" : "the harmonic series";
}

std::string line_text(std::size_t index) { return "line " + std::to_string(index + 1) + ": "; }

// The title's note, or "".
std::string title_note(std::string_view title) {
    if (mode_of_text(title) != run_mode::data_list) return "";
    std::string_view rest = title;
    const bool mark = rest.substr(0, byte_order_mark.size()) == byte_order_mark;
    if (mark) rest.remove_prefix(byte_order_mark.size());
    const std::size_t text_start = rest.find_first_not_of(" \t");
    const bool blank = text_start != 0 && text_start != std::string_view::npos;
    if (text_start != std::string_view::npos) rest.remove_prefix(text_start);
    const run_mode meant = mode_of_text(rest);
    const std::string after = " sumerr reads a data list, not " + std::string(series_words(meant)) +
                              ": the title must begin with Arm (or ALT, ...) as its very first characters";
    if (meant != run_mode::data_list && mark) return line_text(0) + "a UTF-8 byte-order mark stands before the title;" + after;
    if (meant != run_mode::data_list && blank) return line_text(0) + "the title begins with a blank;" + after;
    // Words of a series in a title that is not one (a title that says it is a
    // list is taken at its word).
    const std::string words = lower(rest);
    if (words.find("list") != std::string::npos) return "";
    const bool mixed_case = words.rfind("arm", 0) == 0 || words.rfind("alt", 0) == 0;
    for (const char* w : {"harmonic", "armonic", "alternating", "series", "serie"}) {
        if (mixed_case || words.find(w) != std::string::npos) {
            return line_text(0) + "the title '" + std::string(rest) +
                   "' reads like a series, but sumerr reads a data list: only a title beginning with Arm, ARM "
                   "or arm (the harmonic series) or Alt, ALT or alt (the alternating series) asks for a series";
        }
    }
    return "";
}

// The items of a free-form list on one line, as sumerr's reader counts them:
// fields between blanks and commas, a null between two commas, r*value as r
// items; a slash ends the list.
struct line_items {
    std::int64_t count = 0;
    std::int64_t count_before = 0;  // items before the one that reaches a limit, see below
    bool slash = false;
    bool words = false;  // a field that is no number: not a line of values
    std::string decimal_comma;  // the first "1,5", or ""
    std::string fraction;       // the first "1/3", or ""
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

line_items items_of(std::string_view line) {
    line_items r;
    bool after_comma = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (is_blank(c)) {
            ++i;
        } else if (c == ',') {
            if (after_comma) ++r.count;
            after_comma = true;
            if (i > 0 && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
                std::isdigit(static_cast<unsigned char>(line[i + 1])) && r.decimal_comma.empty()) {
                std::size_t a = i, b = i + 1;
                while (a > 0 && !is_blank(line[a - 1]) && line[a - 1] != ',') --a;
                while (b < line.size() && !is_blank(line[b]) && line[b] != ',' && line[b] != '/') ++b;
                r.decimal_comma = std::string(line.substr(a, b - a));
            }
            ++i;
        } else if (c == '/') {
            if (i > 0 && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
                std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
                std::size_t a = i, b = i + 1;
                while (a > 0 && !is_blank(line[a - 1]) && line[a - 1] != ',') --a;
                while (b < line.size() && !is_blank(line[b]) && line[b] != ',') ++b;
                r.fraction = std::string(line.substr(a, b - a));
            }
            r.slash = true;
            return r;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !is_blank(line[i]) && line[i] != ',' && line[i] != '/') ++i;
            std::string_view field = line.substr(start, i - start);
            std::int64_t repeat = 1;
            const std::size_t star = field.find('*');
            if (star != std::string_view::npos && star > 0) {
                repeat = 0;
                for (char d : field.substr(0, star)) {
                    if (!std::isdigit(static_cast<unsigned char>(d)) || repeat > 1000000000) {
                        repeat = -1;
                        break;
                    }
                    repeat = repeat * 10 + (d - '0');
                }
                field.remove_prefix(star + 1);
            }
            if (repeat < 0 || (!field.empty() && !decimal_to_binary64(field).has_value())) {
                r.words = true;
                return r;
            }
            r.count += repeat;
            after_comma = false;
        }
    }
    return r;
}

// The count line: the count and the trace flag, then anything else.
std::string count_line_note(std::string_view line) {
    std::size_t i = 0;
    for (int field = 0; field < 2; ++field) {
        while (i < line.size() && (is_blank(line[i]) || line[i] == ',')) ++i;
        if (i == line.size() || line[i] == '/') return "";
        while (i < line.size() && !is_blank(line[i]) && line[i] != ',' && line[i] != '/') ++i;
    }
    std::string_view rest = line.substr(i);
    const std::size_t start = rest.find_first_not_of(" \t,");
    if (start == std::string_view::npos || rest[start] == '/') return "";
    rest.remove_prefix(start);
    return line_text(1) + "'" + std::string(rest) +
           "' after the count and the trace flag is skipped: sumerr reads the values from line 3 on";
}

std::int32_t count_of(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t,");
    if (start == std::string_view::npos) return 0;
    line.remove_prefix(start);
    const std::size_t end = line.find_first_of(" \t,/");
    const std::optional<double> n = decimal_to_binary64(line.substr(0, end));
    return n && *n > 0 && *n < 2147483648.0 ? static_cast<std::int32_t>(*n) : 0;
}

}  // namespace

std::vector<std::string> hazard_notes(std::string_view file) {
    std::vector<std::string> notes;
    const std::vector<std::string_view> lines = lines_of(file);
    if (lines.empty()) return notes;
    const std::string title = title_note(lines[0]);
    if (!title.empty()) notes.push_back(title);
    if (mode_of_text(lines[0]) != run_mode::data_list || lines.size() < 2) return notes;
    const std::string count_note = count_line_note(lines[1]);
    if (!count_note.empty()) notes.push_back(count_note);
    const std::int32_t n = count_of(lines[1]);
    // The values: from line 3 up to a slash, or up to a line that is no list
    // of values (the results of an earlier run begin with words).
    std::int64_t items = 0;
    std::size_t last_read = 2;  // the line of the count's last value (one record is read even for none)
    std::size_t first_extra = 0;
    bool comma_seen = false;
    for (std::size_t k = 2; k < lines.size(); ++k) {
        const line_items li = items_of(lines[k]);
        if (li.words) break;
        if (!li.decimal_comma.empty() && !comma_seen) {
            comma_seen = true;
            notes.push_back(line_text(k) + "'" + li.decimal_comma +
                            "' is two values for sumerr: a comma separates values; write the decimal point");
        }
        if (!li.fraction.empty()) {
            notes.push_back(line_text(k) + "'" + li.fraction +
                            "': the slash ends the list for sumerr, which reads the number before it and takes every "
                            "value not given as 0; write the quotient as a decimal number");
        }
        if (items < n && items + li.count >= n) last_read = k;
        if (items >= n && li.count > 0 && first_extra == 0) first_extra = k;
        if (items < n && items + li.count > n && first_extra == 0) first_extra = k;
        items += li.count;
        if (li.slash) break;
    }
    if (items > n && first_extra != 0) {
        notes.push_back(line_text(first_extra) + "the file holds " + std::to_string(items) +
                        " values, more than the count " + std::to_string(n) + ": sumerr reads the first " +
                        std::to_string(n) + ", up to line " + std::to_string(last_read + 1) +
                        "; the rest is never read, and its results replace every line after line " +
                        std::to_string(last_read + 1));
    }
    return notes;
}
