#include "compare/input/hazard_notes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "compare/input/shown_text.h"
#include "recio/convert/decimal_to_binary.h"
#include "recio/input/data_file.h"

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The file's lines one after another: split at each LF (a last line without
// one is a line too), each without one CR before its end.
class line_walk {
public:
    explicit line_walk(std::string_view file) : file_(file) {}

    // The next line and where it starts; false after the last.
    bool next(std::string_view& line, std::size_t& start) {
        if (next_ >= file_.size()) return false;
        start = next_;
        const std::size_t end = file_.find('\n', next_);
        line = file_.substr(next_, end == std::string_view::npos ? std::string_view::npos : end - next_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        next_ = end == std::string_view::npos ? file_.size() : end + 1;
        return true;
    }
    // Where the next line starts.
    std::size_t position() const { return next_; }
    void move_to(std::size_t line_start) { next_ = line_start; }

private:
    std::string_view file_;
    std::size_t next_ = 0;
};

// The number of the line starting at `start`, counting the LFs between it
// and the line asked for last: the notes ask in about the file's order.
class line_numbers {
public:
    explicit line_numbers(std::string_view file) : file_(file) {}
    std::size_t number(std::size_t start) {
        const auto lfs = [&](std::size_t from, std::size_t to) {
            return static_cast<std::size_t>(std::count(file_.begin() + from, file_.begin() + to, '\n'));
        };
        number_ = counted_ < start ? number_ + lfs(counted_, start) : number_ - lfs(start, counted_);
        counted_ = start;
        return number_;
    }
    std::string text(std::size_t start) { return "line " + std::to_string(number(start)) + ": "; }

private:
    std::string_view file_;
    std::size_t counted_ = 0;
    std::size_t number_ = 1;
};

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

// The title's note, or "".
std::string title_note(std::string_view title) {
    const std::string line_1 = "line 1: ";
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
    if (meant != run_mode::data_list && mark) return line_1 + "a UTF-8 byte-order mark stands before the title;" + after;
    if (meant != run_mode::data_list && blank) return line_1 + "the title begins with a blank;" + after;
    // Words of a series in a title that is not one (a title that says it is a
    // list is taken at its word).
    const std::string words = lower(rest);
    if (words.find("list") != std::string::npos) return "";
    const bool mixed_case = words.rfind("arm", 0) == 0 || words.rfind("alt", 0) == 0;
    for (const char* w : {"harmonic", "armonic", "alternating", "series", "serie"}) {
        if (mixed_case || words.find(w) != std::string::npos) {
            return line_1 + "the title '" + shown_text(rest) +
                   "' reads like a series, but sumerr reads a data list: only a title beginning with Arm, ARM "
                   "or arm (the harmonic series) or Alt, ALT or alt (the alternating series) asks for a series";
        }
    }
    return "";
}

// Whether the first word of a series title (its letters, in lower case)
// names that series: Arm, Armonic..., Alt, Alternating... Any other word
// ("ARMA residuals", "Alternative measurements", "Army") names something else.
bool names_the_series(std::string_view title, run_mode mode) {
    std::string word;
    for (const char c : title) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (mode == run_mode::harmonic) return word == "arm" || word.starts_with("armonic");
    return word == "alt" || word.starts_with("alternan") ||
           (word.starts_with("alternat") && !word.starts_with("alternativ"));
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

line_items items_of(std::string_view line, evaluation how) {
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
                // sumerr refuses a count beyond 32 bits (64): no list of values.
                if (repeat > std::numeric_limits<std::int32_t>::max()) repeat = -1;
                field.remove_prefix(star + 1);
            }
            if (repeat < 0 || (!field.empty() && !decimal_to_binary64(field, how).has_value())) {
                r.words = true;
                return r;
            }
            r.count += repeat;
            after_comma = false;
        }
    }
    return r;
}

// A title sumerr reads as a series that plainly means something else: its
// first word names no series, or values follow the count line (from line
// `values_line` on; 0 when none do).
std::string series_title_note(std::string_view title, run_mode mode, std::size_t values_line) {
    if (names_the_series(title, mode) && values_line == 0) return "";
    std::string note = "line 1: the title '" + shown_text(title) + "' begins with " + std::string(title.substr(0, 3)) +
                       ": sumerr computes " + series_words(mode) +
                       ", not a data list, and writes its table over everything after the count line";
    if (values_line != 0) note += ", the values from line " + std::to_string(values_line) + " on too";
    return note + "; for a data list, begin the title with another word";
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
    return "line 2: '" + shown_text(rest) +
           "' after the count and the trace flag is skipped: sumerr reads the values from line 3 on";
}

std::int32_t count_of(std::string_view line, evaluation how) {
    const std::size_t start = line.find_first_not_of(" \t,");
    if (start == std::string_view::npos) return 0;
    line.remove_prefix(start);
    const std::size_t end = line.find_first_of(" \t,/");
    const std::optional<double> n = decimal_to_binary64(line.substr(0, end), how);
    return n && *n > 0 && *n < 2147483648.0 ? static_cast<std::int32_t>(*n) : 0;
}

// Whether the general scan, line by line, would have stopped at a line of
// [from, to): a CR within a line (any CR but one right before its LF) makes a
// field no number, which ends the values as a line of words does.
bool stray_carriage_return(std::string_view file, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const void* cr = std::memchr(file.data() + i, '\r', to - i);
        if (cr == nullptr) return false;
        i = static_cast<std::size_t>(static_cast<const char*>(cr) - file.data());
        if (i + 1 == file.size() || file[i + 1] != '\n') return true;
    }
    return false;
}

// The values the list reading took from [from, to): fields between its blanks
// (space, tab, CR).
std::int64_t plain_fields(std::string_view text) {
    std::int64_t fields = 0;
    bool in_field = false;
    for (const char c : text) {
        const bool blank = is_blank(c) || c == '\r';
        fields += !blank && !in_field ? 1 : 0;
        in_field = !blank;
    }
    return fields;
}

// The number of the first line after the count line that is not blank, when
// it holds values (a number, a null, a repeat), else 0; `walk` stands after
// the count line.
std::size_t values_after_count_line(line_walk& walk, evaluation how) {
    std::string_view line;
    std::size_t start = 0;
    for (std::size_t number = 3; walk.next(line, start); ++number) {
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const line_items li = items_of(line, how);
        return !li.words && li.count > 0 ? number : 0;
    }
    return 0;
}

}  // namespace

std::int64_t list_items_after_count_line(std::string_view file, evaluation how) {
    line_walk walk(file);
    std::string_view line;
    std::size_t start = 0;
    std::int64_t items = 0;
    if (!walk.next(line, start) || !walk.next(line, start)) return 0;
    while (walk.next(line, start)) {
        const line_items li = items_of(line, how);
        if (li.words) break;
        items += li.count;
        if (li.slash) break;
    }
    return items;
}

std::vector<std::string> hazard_notes(std::string_view file, const plain_values_read* values, evaluation how) {
    std::vector<std::string> notes;
    line_walk walk(file);
    std::string_view title, count_line, line;
    std::size_t start = 0;
    if (!walk.next(title, start)) return notes;
    const run_mode mode = mode_of_text(title);
    if (mode != run_mode::data_list) {
        // sumerr reads nothing after the count line: the table replaces it.
        const bool count_line_read = walk.next(count_line, start);
        const std::string series_note =
            series_title_note(title, mode, count_line_read ? values_after_count_line(walk, how) : 0);
        if (!series_note.empty()) notes.push_back(series_note);
        return notes;
    }
    const std::string note = title_note(title);
    if (!note.empty()) notes.push_back(note);
    if (!walk.next(count_line, start)) return notes;
    const std::string count_note = count_line_note(count_line);
    if (!count_note.empty()) notes.push_back(count_note);
    const std::int32_t n = count_of(count_line, how);
    // The values: from line 3 up to a slash, or up to a line that is no list
    // of values (the results of an earlier run begin with words).
    const std::size_t values_start = walk.position();
    std::int64_t items = 0;
    std::size_t last_read = values_start;  // the line of the count's last value (one record is read even for none)
    std::size_t first_extra = std::string_view::npos;
    bool comma_seen = false;
    // When the list was read as plain numbers, from line 3 on (its values'
    // first record starts where line 3 does) and n of them, the lines before
    // the one holding the n-th value hold fewer than n values, all plain
    // numbers: they give no note and every line's count is below n, so the
    // scan may start at that line with the count of values before it. Only a
    // stray CR there would have stopped the scan earlier: checked when it
    // matters, once a note comes after.
    std::size_t skipped_to = values_start;
    if (values != nullptr && values->count == n && n > 0 && values->place.rest <= file.size() &&
        file.size() - values->place.rest == values_start && values->place.length <= values->place.rest) {
        const std::size_t last_end = values_start + values->place.length;
        const std::size_t line_start = file.substr(values_start, last_end - values_start).rfind('\n');
        skipped_to = line_start == std::string_view::npos ? values_start : values_start + line_start + 1;
        items = n - plain_fields(file.substr(skipped_to, last_end - skipped_to));
        walk.move_to(skipped_to);
    }
    const std::size_t notes_before_values = notes.size();
    line_numbers numbers(file);
    while (walk.next(line, start)) {
        const line_items li = items_of(line, how);
        if (li.words) break;
        if (!li.decimal_comma.empty() && !comma_seen) {
            comma_seen = true;
            notes.push_back(numbers.text(start) + "'" + shown_text(li.decimal_comma) +
                            "' is two values for sumerr: a comma separates values; write the decimal point");
        }
        if (!li.fraction.empty()) {
            notes.push_back(numbers.text(start) + "'" + shown_text(li.fraction) +
                            "': the slash ends the list for sumerr, which reads the number before it and takes every "
                            "value not given as 0; write the quotient as a decimal number");
        }
        if (items < n && items + li.count >= n) last_read = start;
        if (items >= n && li.count > 0 && first_extra == std::string_view::npos) first_extra = start;
        if (items < n && items + li.count > n && first_extra == std::string_view::npos) first_extra = start;
        items += li.count;
        if (li.slash) break;
    }
    if (items > n && first_extra != std::string_view::npos) {
        const std::string last_line = std::to_string(numbers.number(last_read));
        notes.push_back(numbers.text(first_extra) + "the file holds " + std::to_string(items) +
                        " values, more than the count " + std::to_string(n) + ": sumerr reads the first " +
                        std::to_string(n) + ", up to line " + last_line +
                        "; the rest is never read, and its results replace every line after line " + last_line);
    }
    if (notes.size() > notes_before_values && stray_carriage_return(file, values_start, skipped_to))
        notes.resize(notes_before_values);
    return notes;
}
