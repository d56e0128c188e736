/*
 * Cuts incoming bytes into lines and hands their numbers to the sink, either every field of a list
 * or the field of one chosen column. take splits at LF and keeps an unfinished line in carry_;
 * line drops what is no content and passes the rest to list_line, or to first_column_line and
 * column_field. These return false when the reading should end, and the message waits in error_
 * for finish. A list's shape is tracked beside its numbers, because only finish can settle whether
 * the text was a table.
 */
#include "compare/input/text_values.h"

#include <algorithm>

#include "base/exit_status.h"
#include "base/failure_number.h"
#include "compare/input/shown_text.h"

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A line with a NUL byte ends the reading wherever its end is (an endless
// stream of zeros is never held whole), as soon as what its message shows is
// settled: the field with the first NUL, which begins before it, shown to 40
// characters of at most 4 bytes each. `nul` is where the first NUL of the
// line's start stands, or npos.
bool ends_without_its_end(std::string_view start, std::size_t nul) {
    return nul != std::string_view::npos && start.size() - nul >= 4 * 40;
}

}  // namespace

bool text_values_reader::take(std::string_view bytes, bool last) {
    if (stopped_) return false;
    if (!carry_.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view added = bytes.substr(0, lf);
        // Only the bytes added are looked at: a long line in many pieces is
        // scanned once.
        if (carry_nul_ == std::string::npos && added.find('\0') != std::string_view::npos)
            carry_nul_ = carry_.size() + added.find('\0');
        // Appended only after carry_nul_ is set, which needs the old length: with 10 bytes carried
        // and a NUL at 2 of the added ones, it stands at 12.
        carry_.append(added);
        if (lf == std::string_view::npos && !last && !ends_without_its_end(carry_, carry_nul_)) return true;
        const bool more = line(carry_);
        carry_.clear();
        carry_nul_ = std::string::npos;
        // Without an LF this piece is used up: `last` or a NUL ended the line, and line() returns
        // false for a NUL.
        if (!more || lf == std::string_view::npos) return more;
        bytes.remove_prefix(lf + 1);
    }
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n')) {
        if (!line(bytes.substr(0, lf))) return false;
        bytes.remove_prefix(lf + 1);
    }
    if (bytes.empty()) return true;
    const std::size_t nul = bytes.find('\0');
    if (last || ends_without_its_end(bytes, nul)) return line(bytes);
    // A copy, since the caller may reuse its buffer before the line's end comes.
    carry_.assign(bytes);
    carry_nul_ = nul;
    return true;
}

bool text_values_reader::line(std::string_view text) {
    // Blank and comment lines count too, so that messages give the line's place in the text.
    if (++line_number_ == 1 && text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    // Tested before the comment is cut off, so a NUL inside a comment ends the reading as well.
    if (holds_nul(text)) {
        fields_.clear();
        list_fields(text, fields_);
        const auto field = std::find_if(fields_.fields.begin(), fields_.fields.end(), holds_nul);
        return fail(line_text() + quoted_text(field == fields_.fields.end() ? text : *field) + " is not a number",
                    msg::list_syntax);
    }
    const std::string_view content = without_comment(text);
    if (is_blank_line(content)) return true;
    // Counts only lines with content, so a header may follow blank lines or comments and still be
    // the first.
    ++content_lines_;
    if (!column_.given()) return list_line(content);
    if (content_lines_ == 1) return first_column_line(content);
    fields_.clear();
    delimited_fields(content, delimiter_, fields_);
    return column_field();
}

bool text_values_reader::list_line(std::string_view content) {
    // Comes before every return below: the header and the lines after a deferred error must count
    // in the shape too.
    add_shape(content);
    fields_.clear();
    list_fields(content, fields_);
    if (content_lines_ == 1 && is_header(content, fields_, sink_.format().how)) {
        skip_header(content);
        return true;
    }
    // After "1,2,x" the error waits, as three comma fields may be a table's row. A next line "3 4"
    // has one, which rules the table out, and the error of the first line is reported.
    if (!error_.empty()) return go_on_for_a_table();  // only the shape matters now
    if (fields_.unclosed_quote) return defer(line_text() + "a quote opens a field and nothing closes it", msg::list_syntax);
    const std::string_view comma = comma_note_ != no_note ? std::string_view() : decimal_comma(content);
    if (!comma.empty()) {
        // The index is taken before the push, so that finish can erase this very note. It also
        // limits the note to the first decimal comma.
        comma_note_ = notes_.size();
        notes_.push_back(line_text() + quoted_text(comma) + " is two values: a comma separates values; write the decimal point");
    }
    for (const std::string_view f : fields_.fields) {
        int status = 0;
        const std::string why = sink_.add_decimal(f, status);
        if (!why.empty()) return defer(line_text() + quoted_text(f) + " " + why, status);
    }
    return true;
}

bool text_values_reader::first_column_line(std::string_view content) {
    const std::array<std::int64_t, 3> counts = delimited_field_counts(content);
    // Runs backwards so that the earliest delimiter in table_delimiters wins: "a;b,c" sets the
    // comma, then the semicolon over it. When none occurs, delimiter_ stays 0 and runs of blanks
    // separate the fields.
    for (std::size_t d = table_delimiters.size(); d-- > 0;) {
        if (counts[d] > 1) delimiter_ = table_delimiters[d];
    }
    fields_.clear();
    delimited_fields(content, delimiter_, fields_);
    const bool header = is_header(content, fields_, sink_.format().how);
    if (header) skip_header(content);
    const std::string column = column_.name.empty() ? std::to_string(column_.number) : quoted_text(column_.name);
    if (!column_.name.empty()) {
        if (!header)
            return fail("has no header line naming its columns (" + line_text() + quoted_text(content) +
                            "): --column NAME needs one, --column K picks a column by its number",
                        exit_usage);
        // Where two columns share the name, the first is taken.
        const auto named = std::find(fields_.fields.begin(), fields_.fields.end(), column_.name);
        if (named == fields_.fields.end())
            return fail("has no column named " + column + " (its header names " + header_names(delimiter_) + ")",
                        exit_usage);
        column_index_ = static_cast<std::size_t>(named - fields_.fields.begin());
    } else if (static_cast<std::uint64_t>(column_.number) > fields_.fields.size()) {
        const std::size_t n = fields_.fields.size();
        return fail("has " + std::to_string(n) + (n == 1 ? " column" : " columns") + " (" + line_text() +
                        quoted_text(content) + "): --column " + column + " is beyond them",
                    exit_usage);
    } else {
        column_index_ = static_cast<std::size_t>(column_.number - 1);
    }
    // Without a header the first line is data as well, and column_field reads it from the fields
    // already split above.
    return header || column_field();
}

// Expects fields_ to hold the current line, split at delimiter_.
bool text_values_reader::column_field() {
    // Tested before the count: an unclosed quote takes in the rest of the line with its
    // delimiters, so the number of fields would mislead.
    if (fields_.unclosed_quote) return fail(line_text() + "a quote opens a field and nothing closes it", msg::list_syntax);
    const std::string number = std::to_string(column_index_ + 1);
    const std::size_t n = fields_.fields.size();
    // Guards the indexing below. Only a line too short for the column fails; extra fields are let
    // through.
    if (n <= column_index_)
        return fail(line_text() + "the line has " + std::to_string(n) + (n == 1 ? " field" : " fields") +
                        ", no column " + number,
                    msg::list_syntax);
    const std::string_view f = fields_.fields[column_index_];
    if (f.empty()) return fail(line_text() + "column " + number + " is empty", msg::list_syntax);
    int status = 0;
    const std::string why = sink_.add_decimal(f, status);
    if (why.empty()) return true;
    // Only words the message: the sink has refused the field by now.
    const bool comma = !decimal_comma(f).empty();
    return fail(line_text() + quoted_text(f) + " " + why + (comma ? " (a decimal comma: write the decimal point)" : ""),
                status);
}

void text_values_reader::skip_header(std::string_view content) {
    // A copy, because `content` views bytes that are gone when finish names the columns. It is
    // never blank here, so an empty header_ can mean that there was none.
    header_.assign(content);
    header_line_ = line_number_;
    notes_.push_back(line_text() + quoted_text(content) + " is a header: skipped");
}

// Replaces an error deferred earlier, and error_final_ keeps finish from putting a table's refusal
// in its place.
bool text_values_reader::fail(std::string error, int status) {
    error_ = std::move(error);
    status_ = status;
    error_final_ = true;
    stopped_ = true;
    return false;
}

// Reached once at most, as list_line turns away before its checks when error_ is set; the first
// error is thus the one kept.
bool text_values_reader::defer(std::string error, int status) {
    error_ = std::move(error);
    status_ = status;
    return go_on_for_a_table();
}

bool text_values_reader::go_on_for_a_table() {
    if (table_delimiter() >= 0) return true;
    stopped_ = true;
    return false;
}

void text_values_reader::add_shape(std::string_view content) {
    const std::array<std::int64_t, 3> counts = delimited_field_counts(content);
    if (content_lines_ == 1) first_counts_ = counts;
    // A delimiter once false stays false: "1,2" then "3,4,5" gives comma counts of 2 and 3, and no
    // later line can restore it. The first line is compared with itself.
    for (std::size_t d = 0; d < counts.size(); ++d) same_counts_[d] = same_counts_[d] && counts[d] == first_counts_[d];
}

int text_values_reader::table_delimiter() const {
    for (std::size_t d = 0; d < table_delimiters.size(); ++d) {
        // The count must exceed 1, since a delimiter that never occurs gives 1 on every line
        // alike.
        if (same_counts_[d] && first_counts_[d] > 1) return static_cast<int>(d);
    }
    return -1;
}

std::string text_values_reader::header_names(char delimiter) const {
    field_list names;
    // Split anew, because in a list the header was split at blanks too: "unit price,count" is two
    // names here, not three.
    delimited_fields(header_, delimiter, names);
    std::string r;
    constexpr std::size_t shown = 10;
    for (std::size_t i = 0; i < names.fields.size() && i < shown; ++i) r += (i > 0 ? ", " : "") + quoted_text(names.fields[i]);
    if (names.fields.size() > shown) r += ", ...";
    return r;
}

// Needs table_delimiter() to be 0 or more, which finish checks first; -1 would become a huge
// index.
std::string text_values_reader::table_refusal() const {
    const auto d = static_cast<std::size_t>(table_delimiter());
    const std::string columns = std::to_string(first_counts_[d]);
    std::string r = "is a table: every line has " + columns + " columns separated by " + table_delimiter_names[d];
    if (!header_.empty()) r += ", named by its header (line " + std::to_string(header_line_) + "): " + header_names(table_delimiters[d]);
    r += "; pick one with --column K (K from 1 to " + columns + ")";
    if (!header_.empty()) r += " or --column NAME";
    return r;
}

values_list text_values_reader::finish() {
    // One line "1,2,3" is a list, while "1,2" over "3,4" goes on to be refused as a table of 2
    // columns, though each field is a number. The notes are moved out, so finish is meant to be
    // called once.
    if (error_final_ || column_.given() || content_lines_ < 2 || table_delimiter() < 0)
        return sink_.finish(std::move(notes_), error_, status_);
    // A header over columns separated by commas says what its commas are:
    // no decimal commas.
    if (!header_.empty() && table_delimiters[static_cast<std::size_t>(table_delimiter())] == ',' &&
        comma_note_ != no_note)
        notes_.erase(notes_.begin() + static_cast<std::ptrdiff_t>(comma_note_));
    // An error deferred in the list is dropped here in favour of the refusal.
    return sink_.finish(std::move(notes_), table_refusal(), exit_usage);
}

values_list parse_values(std::string_view text, const values_format& format, const values_column& column) {
    text_values_reader reader(format, column);
    // The result can be ignored, since finish reports whatever stopped the reading. With `last`
    // true nothing is carried over.
    reader.take(text, true);
    return reader.finish();
}
