#include "compare/input/value_fields.h"

#include <algorithm>
#include <cctype>

#include "compare/input/shown_text.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Calls step(i, quoted) for each character of `line`, `quoted` telling
// whether it stands inside quotes (a doubled quote "" inside quotes closes
// and opens again, which leaves it inside); stops where step returns false.
template <typename Step>
void walk_outside_quotes(std::string_view line, Step step) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (!step(i, quoted)) return;
    }
}

// The field that begins at `i` (its leading blanks already passed) and ends
// before the first character for which is_separator is true outside quotes,
// or at the line's end; returns where it ended. A field that begins with a
// quote is the text up to the closing quote, "" standing for one quote, and
// then anything up to the separator as it is; one without a quote is its
// text with its trailing blanks removed.
template <typename Separator>
std::size_t read_field(std::string_view line, std::size_t i, Separator is_separator, field_list& out) {
    if (i == line.size() || line[i] != '"') {
        std::size_t end = i;
        while (end < line.size() && !is_separator(line[end])) ++end;
        std::size_t last = end;
        while (last > i && is_blank(line[last - 1])) --last;
        out.fields.push_back(line.substr(i, last - i));
        return end;
    }
    std::string text;
    std::size_t j = i + 1;
    bool closed = false;
    bool doubled = false;
    while (j < line.size()) {
        if (line[j] == '"') {
            if (j + 1 < line.size() && line[j + 1] == '"') {
                text += '"';
                doubled = true;
                j += 2;
                continue;
            }
            closed = true;
            ++j;
            break;
        }
        text += line[j++];
    }
    out.unclosed_quote = out.unclosed_quote || !closed;
    std::size_t end = j;
    while (end < line.size() && !is_separator(line[end])) ++end;
    std::size_t last = end;
    while (last > j && is_blank(line[last - 1])) --last;
    if (!doubled && last == j) {
        out.fields.push_back(line.substr(i + 1, (closed ? j - 1 : j) - (i + 1)));
    } else {
        out.add_owned(text + std::string(line.substr(j, last - j)));
    }
    return end;
}

// Fields separated by runs of characters for which is_separator is true.
template <typename Separator>
void fields_between_runs(std::string_view line, Separator is_separator, field_list& out) {
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && is_separator(line[i])) ++i;
        if (i == line.size()) return;
        i = read_field(line, i, is_separator, out);
    }
}

}  // namespace

std::string_view without_comment(std::string_view line) {
    std::size_t end = line.size();
    walk_outside_quotes(line, [&](std::size_t i, bool quoted) {
        if (quoted || line[i] != '#') return true;
        end = i;
        return false;
    });
    return line.substr(0, end);
}

bool is_blank_line(std::string_view line) { return std::all_of(line.begin(), line.end(), is_blank); }

void list_fields(std::string_view line, field_list& out) {
    fields_between_runs(line, [](char c) { return is_blank(c) || c == ','; }, out);
}

void delimited_fields(std::string_view line, char delimiter, field_list& out) {
    if (delimiter == 0) {
        fields_between_runs(line, is_blank, out);
        return;
    }
    const auto around = [delimiter](char c) { return c != delimiter && is_blank(c); };
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && around(line[i])) ++i;
        i = read_field(line, i, [delimiter](char c) { return c == delimiter; }, out);
        if (i == line.size()) return;
        ++i;  // past the delimiter: a field follows, empty at the line's end
    }
}

std::array<std::int64_t, 3> delimited_field_counts(std::string_view line) {
    std::array<std::int64_t, 3> counts = {1, 1, 1};
    walk_outside_quotes(line, [&](std::size_t i, bool quoted) {
        for (std::size_t d = 0; d < table_delimiters.size(); ++d) counts[d] += !quoted && line[i] == table_delimiters[d] ? 1 : 0;
        return true;
    });
    return counts;
}

bool starts_like_number(std::string_view field) {
    return !field.empty() && (is_digit(field[0]) || field[0] == '+' || field[0] == '-' || field[0] == '.');
}

bool is_header(std::string_view line, const field_list& fields, evaluation how) {
    if (!is_printable_text(line)) return false;
    bool named = false;
    for (const std::string_view f : fields.fields) {
        if (f.empty()) continue;
        if (starts_like_number(f) || decimal_to_binary64(f, how).has_value()) return false;
        named = true;
    }
    return named;
}

std::string_view decimal_comma(std::string_view line) {
    std::string_view found;
    walk_outside_quotes(line, [&](std::size_t i, bool quoted) {
        if (quoted || line[i] != ',' || i == 0 || i + 1 == line.size() || !is_digit(line[i - 1]) || !is_digit(line[i + 1]))
            return true;
        // Digits on both sides up to a blank or the line's end, a sign
        // before them: "1,25" and "-3,5", not "1,2.5", "x1,2" or "1,2,3"
        // (a list written with commas).
        const auto ends = [](char c) { return is_blank(c); };
        std::size_t a = i, b = i + 1;
        while (a > 0 && is_digit(line[a - 1])) --a;
        if (a > 0 && (line[a - 1] == '-' || line[a - 1] == '+')) --a;
        while (b < line.size() && is_digit(line[b])) ++b;
        if ((a > 0 && !ends(line[a - 1])) || (b < line.size() && !ends(line[b]))) return true;
        found = line.substr(a, b - a);
        return false;
    });
    return found;
}
