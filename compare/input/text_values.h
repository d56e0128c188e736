// sumerr-compare --values on text: a plain list of decimal numbers, as
// scripts and spreadsheets write them, or one column of a table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/input/decimal_in_format.h"
#include "compare/input/value_fields.h"
#include "compare/input/values_list.h"
#include "compare/input/values_sink.h"

// The reading of a text, line by line as its bytes come:
//  * a UTF-8 byte-order mark at its start is skipped; "#" outside quotes
//    starts a comment that runs to the line's end; blank lines are skipped;
//    a field in double quotes is its contents (RFC 4180: "" is one quote);
//  * the first line with a field is a header, skipped with a note, when it
//    is printable text and none of its fields begins as a number does (a
//    sign, a digit, a point) or is one (INF, NaN); otherwise it is values;
//  * a list (no --column): numbers separated by blanks, tabs, commas or line
//    ends (a run of them is one separator). A text in which every line has
//    the same number, more than one, of fields separated by tabs, semicolons
//    or commas, on two lines or more, is a table: refused (status 2) with the
//    count of its columns and how to pick one, whatever else it holds;
//  * one column (--column K, or NAME of the header line): the columns
//    separated by the first of tab, semicolon or comma that the first line
//    holds, or else by runs of blanks; a line without the column, or with it
//    empty, is an error (59); a name or a number the first line does not
//    have is refused (status 2);
//  * a decimal comma ("1,5" in a list: two values) gets a note naming its
//    line; a line with a NUL byte is no text and ends the reading (59).
// Each number goes to the sink (values_sink.h); a field that is none ends the
// reading with the line and the field, shown as messages show a file's text.
class text_values_reader final : public values_reader {
public:
    text_values_reader(const values_format& format, const values_column& column) : sink_(format), column_(column) {}

    bool take(std::string_view bytes, bool last) override;
    values_list finish() override;

private:
    bool line(std::string_view text);
    bool list_line(std::string_view content);
    bool first_column_line(std::string_view content);
    bool column_field();
    void skip_header(std::string_view content);
    // An error that ends the reading at once.
    bool fail(std::string error, int status);
    // An error in a list, which a table (found later) outweighs: the reading
    // goes on only while the text may still be one.
    bool defer(std::string error, int status);
    bool go_on_for_a_table();
    void add_shape(std::string_view content);
    int table_delimiter() const;  // the index of a delimiter every line has shown alike, or -1
    std::string line_text() const { return "line " + std::to_string(line_number_) + ": "; }
    std::string table_refusal() const;
    std::string header_names(char delimiter) const;

    values_sink sink_;
    values_column column_;
    std::string carry_;  // the start of a line whose end has not come yet
    std::size_t carry_nul_ = std::string::npos;  // where its first NUL byte stands
    bool stopped_ = false;
    std::int64_t line_number_ = 0;
    std::int64_t content_lines_ = 0;  // lines with anything besides blanks and a comment
    field_list fields_;
    std::vector<std::string> notes_;
    static constexpr std::size_t no_note = SIZE_MAX;
    std::size_t comma_note_ = no_note;  // the decimal comma's note among notes_
    std::string header_;  // the header line's text, or ""
    std::int64_t header_line_ = 0;
    // The table's shape: the fields of the first line split at each table
    // delimiter, and whether every line since had as many.
    std::array<std::int64_t, 3> first_counts_{};
    std::array<bool, 3> same_counts_{true, true, true};
    std::string error_;
    int status_ = 0;
    bool error_final_ = false;  // an error no table can outweigh
    // One column's reading.
    char delimiter_ = 0;
    std::size_t column_index_ = 0;
};

// The whole of `text` read as above.
values_list parse_values(std::string_view text, const values_format& format = {}, const values_column& column = {});
