// The reading of --values text, without a program: a file's bytes as
// messages show them; the fields of a line (RFC 4180 quotes); which first
// line is a header; tables, columns, decimal commas, no numbers; and the
// same list whatever pieces the bytes come in (a stream's reads end
// anywhere, a mapped file comes whole).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/input/shown_text.h"
#include "compare/input/text_values.h"
#include "compare/input/value_fields.h"

namespace {

// Bytes that are no valid, printable UTF-8 are shown one by one as \xNN, and a backslash is
// doubled, so that an escape cannot be confused with the same text in the file.
TEST(ShownText, EscapesWhatDoesNotPrintAndCuts) {
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"1.5e3 x", "1.5e3 x"},
        {"a\tb\rc\nd", "a\\tb\\rc\\nd"},
        {"back\\slash", "back\\\\slash"},
        {std::string("\0\x01\x1b[31m\x7f", 8), "\\x00\\x01\\x1B[31m\\x7F"},
        {"temp\xC3\xA9rature \xE2\x82\xAC \xF0\x9F\x98\x80", "temp\xC3\xA9rature \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xC2\x85", "\\xC2\\x85"},                   // U+0085, a C1 control
        {"\xC0\x80", "\\xC0\\x80"},                   // an overlong NUL
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\xFF\xE2\x82", "\\xFF\\xE2\\x82"},           // no character, and one cut short
        {"\x93NUMPY\x01", "\\x93NUMPY\\x01"},
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(41, 'a'), std::string(40, 'a') + "..."},
        {std::string(39, 'a') + "\xC3\xA9\xC3\xA9", std::string(39, 'a') + "\xC3\xA9..."},  // characters, not bytes
        {std::string(50, '\0'), [] {
             // The limit counts characters of the input, not of what is shown: 40 NULs become 160
             // characters before the dots.
             std::string s;
             for (int i = 0; i < 40; ++i) s += "\\x00";
             return s + "...";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shown_text(c.bytes), c.shown);
    }
    // 40 characters and three dots make 43, however long the input is, so a huge line cannot
    // produce a huge message.
    EXPECT_EQ(shown_text(std::string(100'000'000, '7')).size(), 43u);
    // The second argument replaces the limit of 40.
    EXPECT_EQ(shown_text("abcdef", 3), "abc...");
}

// A list and a table treat the same separators differently. In a list a run of commas and blanks
// is one separator, so "4,,5" is two fields; in a table each delimiter counts, so "1,,2," has four
// fields, two of them empty. The delimiter '\0' stands for columns aligned with runs of blanks and
// tabs.
TEST(ValueFields, ListsTablesAndQuotes) {
    const struct {
        std::string line;
        char delimiter;  // 'L': a list's fields
        std::vector<std::string> fields;
        bool unclosed = false;
    } cases[] = {
        {"1 2,3\t4,,5\r", 'L', {"1", "2", "3", "4", "5"}},
        {"  \"1.5\", \"a b\"  \"say \"\"hi\"\"\"", 'L', {"1.5", "a b", "say \"hi\""}},
        {"\"2\"x 3", 'L', {"2x", "3"}},  // text after the closing quote is kept as it is
        {"\"open 1", 'L', {"open 1"}, true},
        {"1,,2,", ',', {"1", "", "2", ""}},
        {" t , value ,\"x,y\"", ',', {"t", "value", "x,y"}},
        {"1;2,5; 3", ';', {"1", "2,5", "3"}},
        {"a b\t\tc ", '\t', {"a b", "", "c"}},
        {"  1   2\t3 ", '\0', {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown_text(c.line));
        // The line is escaped for the trace, as some cases hold tabs and a CR.
        field_list f;
        if (c.delimiter == 'L') {
            list_fields(c.line, f);
        } else {
            delimited_fields(c.line, c.delimiter, f);
        }
        // The fields are copied into strings so that they compare by content with the expected
        // ones.
        EXPECT_EQ(std::vector<std::string>(f.fields.begin(), f.fields.end()), c.fields);
        EXPECT_EQ(f.unclosed_quote, c.unclosed);
    }
    // A # starts a comment only outside quotes; in the next case the quoted "#1" stays and the
    // later # cuts.
    EXPECT_EQ(without_comment("1 2 # three"), "1 2 ");
    EXPECT_EQ(without_comment("\"#1\",2#x"), "\"#1\",2");
    // Each delimiter is counted as if it were the only one: one tab gives 2 fields, one semicolon
    // 2, and two commas 3, since the comma inside the quotes separates nothing.
    EXPECT_EQ(delimited_field_counts("a\tb;c,d,\"e,f\""), (std::array<std::int64_t, 3>{2, 2, 3}));
}

// Skipping a damaged number as if it were a header would lose a value silently. So one field that
// begins with a digit, a sign or a point is enough to refuse the line, as are inf, NaN, control
// bytes and invalid UTF-8; the line then goes on to be read as values and gets its error.
TEST(ValueFields, AHeaderHasNoFieldThatBeginsAsANumber) {
    const struct {
        std::string line;
        bool header;
    } cases[] = {
        {"value", true},
        {"t,value", true},
        {"\"time (s)\" \"x\"", true},
        {"temp\xC3\xA9rature", true},
        {"e5 E", true},
        {"1O", false},       // a digit first
        {"1.2.3", false},
        {"0x1p-3", false},
        {"value 2x", false},  // one field is enough
        {".5kg", false},
        {"-", false},
        {"+a", false},
        {"\"1.5\" x", false},  // the quoted field's contents
        {"inf", false},      // numbers for the list reader
        {"NaN x", false},
        {std::string(8, '\0'), false},
        {"\x01\x02", false},
        {"name\x1b", false},
        {"caf\xE9", false},  // a byte of no UTF-8 character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown_text(c.line));
        field_list f;
        // is_header gets both the raw line and its fields; the fields have their quotes removed,
        // which is how "1.5" in quotes is seen to begin as a number.
        list_fields(c.line, f);
        EXPECT_EQ(is_header(c.line, f), c.header);
    }
}

// A decimal comma is one comma with digits directly on both sides, in a field with no point, quote
// or second comma, and a sign belongs to it. The first one in the line is returned, "2,25" of
// "2,25 3,5", and an empty text means none was found.
TEST(ValueFields, DecimalCommas) {
    const struct {
        const char* line;
        const char* found;
    } cases[] = {
        {"1,5", "1,5"},   {"2,25 3,5", "2,25"}, {"x -3,75", "-3,75"}, {"1,5,2", ""},
        {"1, 5", ""},     {"1,2.5", ""},        {"1.5,2", ""},        {"a1,2", ""},
        {"\"1,5\"", ""},  {"1,x", ""},          {"1,5;2", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal_comma(c.line), c.found) << c.line;
}

// What a reading gives, in one line of text for the tables below.
std::string outcome(const values_list& r) {
    // The notes come first, a line each, then either the status and the error or the values. An
    // error leaves the values out, so a table entry cannot expect both.
    std::string s;
    for (const std::string& n : r.notes) s += "note: " + n + "\n";
    if (!r.error.empty()) return s + std::to_string(r.status) + " " + r.error;
    for (const binary32 v : r.values) {
        char text[32];
        // The index picks the start of " " or its closing NUL, that is a blank or an empty string,
        // so no blank comes before the first value of a line: 1 and 2 give "1 2". Nine significant
        // digits tell any two binary32 values apart, and with sign, exponent and blank they fit
        // well within the 32 bytes.
        std::snprintf(text, sizeof text, "%s%.9g", &" "[s.empty() || s.back() == '\n' ? 1 : 0], static_cast<double>(v));
        s += text;
    }
    return s;
}

// --column as a case gives it: a number, a name, or neither.
struct column_pick {
    // Columns are numbered from 1, so 0 means that no number was given, just as an empty name
    // means no name. With both left alone no column is picked.
    std::int64_t number = 0;
    const char* name = "";
    values_column column() const { return {number, name}; }
};

struct reading_case {
    const char* name;
    std::string text;
    column_pick column;
    std::string outcome;
};

// These two keep a case from setting both a number and a name.
column_pick number(std::int64_t k) { return {k, ""}; }
column_pick named(const char* name) { return {0, name}; }

// Two tests go through this table, one with whole texts and one with pieces, so a case added here
// is checked both ways. It is built at the first call and then shared.
const std::vector<reading_case>& reading_cases() {
    static const std::vector<reading_case> cases = {
        // The first line.
        {"header", "value\n1\n2\n", {}, "note: line 1: 'value' is a header: skipped\n1 2"},
        {"not a header: a digit first", "1O\n2\n3\n", {}, "59 line 1: '1O' is not a number"},
        {"not a header: two points", "1.2.3\n2\n", {}, "59 line 1: '1.2.3' is not a number"},
        {"not a header: hexadecimal", "0x1p-3\n1\n", {}, "59 line 1: '0x1p-3' is not a number"},
        {"not a header: NUL bytes", std::string("\0\0\0\n1\n", 6), {}, "59 line 1: '\\x00\\x00\\x00' is not a number"},
        {"not a header: controls", "\x1b[2J\n1\n", {}, "59 line 1: '\\x1B[2J' is not a number"},
        {"a header after comments", "# made by hand\n\n  x  \n1\n", {}, "note: line 3: '  x  ' is a header: skipped\n1"},
        {"only the first line", "1\nvalue\n", {}, "59 line 2: 'value' is not a number"},
        {"byte-order mark", "\xEF\xBB\xBF" "1\n2\n", {}, "1 2"},
        {"byte-order mark and header", "\xEF\xBB\xBFv\n2\n", {}, "note: line 1: 'v' is a header: skipped\n2"},
        {"quoted numbers", "\"1.5\",\"2.5\"\n", {}, "1.5 2.5"},
        {"unclosed quote", "1 \"2\n", {}, "59 line 1: a quote opens a field and nothing closes it"},
        {"CR LF", "1\r\n2\r\n", {}, "1 2"},
        {"a NUL in a later line", std::string("1\n2 \0x\n3\n", 10), {}, "59 line 2: '\\x00x' is not a number"},
        {"beyond binary32", "1\n1e39\n", {}, "64 line 2: '1e39' is beyond the range of binary32"},
        // No numbers.
        {"empty", "", {}, "24 holds no numbers: nothing to compare"},
        {"comments only", "# nothing\n\n", {}, "24 holds no numbers: nothing to compare"},
        {"header alone", "a,b\n", {}, "note: line 1: 'a,b' is a header: skipped\n24 holds no numbers: nothing to compare"},
        // Tables.
        {"table with a header", "t,value\n1,2.5\n2,3.5\n", {},
         "note: line 1: 't,value' is a header: skipped\n2 is a table: every line has 2 columns separated by commas, "
         "named by its header (line 1): 't', 'value'; pick one with --column K (K from 1 to 2) or --column NAME"},
        {"table without a header", "1\t2\t3\n4\t5\t6\n", {},
         "2 is a table: every line has 3 columns separated by tabs; pick one with --column K (K from 1 to 3)"},
        {"table whose other columns are words", "date;value\n2024-01-01;1\n2024-01-02;2\n", {},
         "note: line 1: 'date;value' is a header: skipped\n2 is a table: every line has 2 columns separated by "
         "semicolons, named by its header (line 1): 'date', 'value'; pick one with --column K (K from 1 to 2) or "
         "--column NAME"},
        {"decimal commas or a table", "1,5\n2,25\n", {},
         "note: line 1: '1,5' is two values: a comma separates values; write the decimal point\n2 is a table: every "
         "line has 2 columns separated by commas; pick one with --column K (K from 1 to 2)"},
        {"one line is a list", "1,2,3\n", {}, "1 2 3"},
        {"lines of different lengths are a list", "1,2,3\n4,5,6,7\n", {}, "1 2 3 4 5 6 7"},
        {"a list's error once no table is possible", "1,2\nx,3\n4\n", {},
         "note: line 1: '1,2' is two values: a comma separates values; write the decimal point\n59 line 2: 'x' is not "
         "a number"},
        {"decimal comma in a list", "2,25 3,5\n1\n", {},
         "note: line 1: '2,25' is two values: a comma separates values; write the decimal point\n2 25 3 5 1"},
        // One column.
        {"column by number", "t,value\n1,2.5\n2,3.5\n", number(2), "note: line 1: 't,value' is a header: skipped\n2.5 3.5"},
        {"column by name", "t,value\n1,2.5\n2,3.5\n", named("value"), "note: line 1: 't,value' is a header: skipped\n2.5 3.5"},
        {"quoted column", "\"t\",\"v\"\n\"1\",\"1.5\"\n", named("v"), "note: line 1: '\"t\",\"v\"' is a header: skipped\n1.5"},
        {"column of aligned blanks", "  1   10\n  2   20\n", number(2), "10 20"},
        {"column of a one-column list", "1\n2\n", number(1), "1 2"},
        {"tabs before commas", "a,b\tc\n1,5\t2\n", number(2), "note: line 1: 'a,b\\tc' is a header: skipped\n2"},
        {"no such name", "t,value\n1,2\n", named("x"),
         "note: line 1: 't,value' is a header: skipped\n2 has no column named 'x' (its header names 't', 'value')"},
        {"a name without a header", "1,2\n", named("x"),
         "2 has no header line naming its columns (line 1: '1,2'): --column NAME needs one, --column K picks a column "
         "by its number"},
        {"beyond the columns", "1,2\n3,4\n", number(3), "2 has 2 columns (line 1: '1,2'): --column 3 is beyond them"},
        {"a short line", "1,2\n3,4\n5\n", number(2), "59 line 3: the line has 1 field, no column 2"},
        {"an empty field", "1,2\n3,\n", number(2), "59 line 2: column 2 is empty"},
        {"a word in the column", "1;2\n3;x\n", number(2), "59 line 2: 'x' is not a number"},
        {"a decimal comma in a column", "a;b\n1;2,5\n", number(2),
         "note: line 1: 'a;b' is a header: skipped\n59 line 2: '2,5' is not a number (a decimal comma: write the "
         "decimal point)"},
    };
    return cases;
}

TEST(TextValues, ReadingsOfFirstLinesTablesAndColumns) {
    for (const reading_case& c : reading_cases()) {
        SCOPED_TRACE(c.name);
        // The default format is binary32, which is what outcome() prints from.
        EXPECT_EQ(outcome(parse_values(c.text, {}, c.column.column())), c.outcome);
    }
}

// The bytes in pieces of every size from 1 to 8, as a stream's reads may end
// anywhere (inside a line, a CR LF, a byte-order mark), give what the whole
// text gives.
TEST(TextValues, TheSameInPiecesAsWhole) {
    for (const reading_case& c : reading_cases()) {
        SCOPED_TRACE(c.name);
        // Sizes 1 and 2 are the ones that split a three-byte byte-order mark; the reader is made
        // anew for each size because it keeps what it has read so far.
        for (std::size_t piece = 1; piece <= 8; ++piece) {
            text_values_reader reader({}, c.column.column());
            // Once take() returns false the reading is over, because of an error for instance, and
            // neither more bytes nor the end may be passed on; finish() is called in both cases.
            bool more = true;
            for (std::size_t at = 0; more && at < c.text.size(); at += piece)
                more = reader.take(std::string_view(c.text).substr(at, piece), false);
            if (more) reader.take({}, true);
            EXPECT_EQ(outcome(reader.finish()), c.outcome) << "pieces of " << piece;
        }
    }
}

// An endless line of zeros is given up at its first piece, never held whole.
TEST(TextValues, AStreamOfZerosEndsAtOnce) {
    text_values_reader reader({}, {});
    const std::string zeros(65536, '\0');
    // There is no line end in these 65536 bytes and the end of the input is not announced, so a
    // reader that waited for a full line would return true and go on collecting.
    EXPECT_FALSE(reader.take(zeros, false));
    // finish() works without a final take() when the reader itself has stopped. The message shows
    // the first 40 NULs, escaped, and dots.
    EXPECT_EQ(outcome(reader.finish()), "59 line 1: '" + shown_text(zeros) + "' is not a number");
}

// In another format every field is rounded once to it.
TEST(TextValues, OtherFormats) {
    values_format half;
    // With the flag off, the precision and the exponents below decide the rounding, and the
    // results come in format_values instead of values.
    half.binary32 = false;
    half.precision = 11;
    half.min_exponent = -14;
    half.max_exponent = 15;
    half.name = "binary16";
    // The tie between 1 and 1 + 2^-10 lies at 1.00048828125, and this number is just above it, so
    // it rounds up to 1.0009765625. Rounded to binary32 first, it would land exactly on the tie
    // and then go to the even 1, so the case tells one rounding from two.
    const values_list r = parse_values("x\n1.0004882813 2\n", half);
    EXPECT_EQ(r.format_values, (std::vector<double>{1.0009765625, 2}));
    // The largest binary16 value is 65504, so 1e5 is out of range here although binary32 holds it;
    // the message must name the format asked for.
    const values_list beyond = parse_values("1\n1e5\n", half);
    EXPECT_EQ(beyond.status, 64);
    EXPECT_EQ(beyond.error, "line 2: '1e5' is beyond the range of binary16");
}

}  // namespace
