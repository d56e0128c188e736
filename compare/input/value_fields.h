// One line of a --values file taken apart: its comment, its fields as a list
// or as the columns of a table (RFC 4180 quotes read as their contents), and
// what the line says of itself (a header, a table row, a decimal comma).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/evaluation.h"

// The fields of a line, in order. A quoted field is its contents; one with a
// doubled quote inside is held here, the others are views into the line.
class field_list {
public:
    std::vector<std::string_view> fields;
    bool unclosed_quote = false;  // a quote opened a field and nothing closed it

    void clear() {
        fields.clear();
        owned_.clear();
        unclosed_quote = false;
    }
    void add_owned(std::string text) { fields.push_back(owned_.emplace_back(std::move(text))); }

private:
    std::deque<std::string> owned_;  // a deque: adding never moves the texts that fields view
};

// The characters that can separate the columns of a table, in the order in
// which one is taken when several would do (a tab table may hold commas in
// its fields, a semicolon table decimal commas); with their names.
inline constexpr std::array<char, 3> table_delimiters = {'\t', ';', ','};
inline constexpr std::array<const char*, 3> table_delimiter_names = {"tabs", "semicolons", "commas"};

// The line up to its comment: the first # outside quotes.
std::string_view without_comment(std::string_view line);

// True when the line holds nothing but blanks (space, tab, CR).
bool is_blank_line(std::string_view line);

// A list's fields: separated by blanks, tabs, commas and CRs, a run of them
// one separator.
void list_fields(std::string_view line, field_list& out);

// A table's fields: separated by each `delimiter` (two in a row: an empty
// field between them), blanks around a field removed; `delimiter` 0: by runs
// of blanks and tabs, as in columns aligned with spaces.
void delimited_fields(std::string_view line, char delimiter, field_list& out);

// How many fields the line has when split at each of table_delimiters
// (outside quotes): 1 when the delimiter is not in it.
std::array<std::int64_t, 3> delimited_field_counts(std::string_view line);

// True when the text begins as a number does: a sign, a digit or a point.
bool starts_like_number(std::string_view field);

// True when `line`, with these fields, is a header: printable text, and no
// field that begins as a number or is one (INF, NaN).
bool is_header(std::string_view line, const field_list& fields, evaluation how = evaluation::shortcuts);

// The first decimal comma of the line outside quotes, or "": a number
// written with one ("1,5" in "1,5 2", "-2,25"): digits on both sides of a
// comma, a sign before them, and a blank or the line's end around them.
// "1,2.5", "a1,2" and "1,2,3" are no such number.
std::string_view decimal_comma(std::string_view line);
