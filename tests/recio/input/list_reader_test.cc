// The free-form list reader and the fixed-width text reader, fed through a
// string-backed record source: each case checks the stored items or the
// failure number.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "recio/input/fixed_text_reader.h"
#include "recio/input/list_reader.h"
#include "support/binary32_rule.h"
#include "support/string_record_source.h"

namespace {

constexpr std::int32_t true_word = -1;  // all bits set

// One whole statement over `source`; the failure number, 0 when none, and
// the value named by a conversion failure into `failed_value`.
int read_statement(list_scan_state& state, record_source& source, const std::vector<list_item>& items,
                   std::string* failed_value = nullptr) {
    // The three calls must come in this order. A failure leaves at the item that met it: later
    // items and the end call are skipped, and what was stored before stays, which the tables rely
    // on when they check values after a failure.
    try {
        begin_list_read(state, source);
        for (const list_item& item : items) read_list_item(state, source, item);
        end_list_read(state);
        return 0;
    } catch (const read_failure& f) {
        // The tests look at this text for failure 64 only, the number for a value that does not
        // convert.
        if (failed_value != nullptr) *failed_value = f.value;
        return f.number;
    }
}

// For a statement that stands alone. The scan state is new each time, so only the source carries
// anything over to a following statement.
int read_statement(record_source& source, const std::vector<list_item>& items) {
    list_scan_state state;
    return read_statement(state, source, items);
}

// ---- the file name: one text item of 260 characters -------------------

struct text_case {
    std::string input;
    std::string expected;  // before the padding blanks; "<unchanged>" for no store
    int failure;
};

TEST(ListReaderText, FileNameTable) {
    const std::string long_name(300, 'n');
    // One character more than `longest`. A token of 2049 characters is accepted and cut to the
    // item's 260, while 2050 fails with 59 and stores nothing, quoted or not.
    const std::string too_long(2050, 'x');
    const std::string longest(2049, 'y');
    // An unquoted name ends at a blank, a comma or a slash, so "C:/dir/x.dat" gives "C:", while
    // backslashes, semicolons and brackets are ordinary characters. Inside quotes all of these
    // belong to the name, a doubled quote stands for one, and a record end is passed over without
    // leaving a character. A comma or slash in front makes a null, which succeeds and stores
    // nothing. Input with only blank records is 24, but a quote that is never closed is 59.
    const std::vector<text_case> cases = {
        {"\n   \n\t\ndata.txt", "data.txt", 0},
        {"data.txt", "data.txt", 0},
        {"my data.txt", "my", 0},
        {"'my data.txt'", "my data.txt", 0},
        {"\"my data.txt\"", "my data.txt", 0},
        {"'it''s'", "it's", 0},
        {"\"a'b\"\"c\"", "a'b\"c", 0},
        {"'a,b/c'", "a,b/c", 0},
        {"C:/dir/x.dat", "C:", 0},
        {"C:\\dir\\x.dat", "C:\\dir\\x.dat", 0},
        {"(a);b'c", "(a);b'c", 0},
        {"ab\rc", "ab\rc", 0},  // a CR inside unquoted text is ordinary
        {"data.txt\r\r", "data.txt", 0},
        {long_name, long_name.substr(0, 260), 0},
        {longest, longest.substr(0, 260), 0},
        {too_long, "<unchanged>", 59},
        {"'" + too_long + "'", "<unchanged>", 59},
        {",data.txt", "<unchanged>", 0},
        {"/data.txt", "<unchanged>", 0},
        {"3*abc", "abc", 0},
        {"2*'q r'", "q r", 0},
        {"12", "12", 0},
        {"T", "T", 0},
        {"'my da\nta.txt'", "my data.txt", 0},
        {"'ends here'\n'next'", "ends here", 0},
        {"'abc'\n'", "abc", 0},
        {"'abc", "<unchanged>", 59},
        {"'abc\ndef", "<unchanged>", 59},
        {"", "<unchanged>", 24},
        {"\n  \n", "<unchanged>", 24},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        // The filler appears in no input, so an item that was never stored can be told from one
        // filled with blanks.
        std::string name(260, '#');
        string_record_source source(c.input);
        EXPECT_EQ(read_statement(source, {text_item(name.data(), name.size())}), c.failure);
        if (c.expected == "<unchanged>") {
            EXPECT_EQ(name, std::string(260, '#'));
        } else {
            // A store writes the whole item, name and padding. The expected text may not exceed
            // 260 characters, or the unsigned difference would wrap.
            EXPECT_EQ(name, c.expected + std::string(260 - c.expected.size(), ' '));
        }
    }
}

// ---- the parameter record: term count and trace flag ---------------------

constexpr std::int32_t count_before = -7;
constexpr std::int32_t flag_before = 0x1234;

// `n` and `flag` are the values after the statement, for failing cases too, so a row also shows
// how far the statement got.
struct parameter_case {
    std::string input;
    std::int32_t n;
    std::int32_t flag;
    int failure;
};

void check_parameters(const std::vector<parameter_case>& cases) {
    for (const parameter_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        std::int32_t n = count_before;
        std::int32_t flag = flag_before;
        string_record_source source(c.input);
        // The count comes first. When it fails, the flag is never reached and must still hold its
        // starting value.
        EXPECT_EQ(read_statement(source, {integer_item(n), logical_item(flag)}), c.failure);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(ListReaderParameters, CountAndFlagTable) {
    // A repeat count spans both items: "2*5" stores 5 as the count and then fails with 64 because
    // 5 is no logical, while "2*T" fails on the count and stores nothing. "2*" stands for two
    // nulls and succeeds. For a logical the first letter after an optional dot decides, so "Tx"
    // and ".true" are both true. In "5) T" the count is stored before the bracket fails with 59.
    check_parameters({
        {"5 T", 5, true_word, 0},
        {"5,T", 5, true_word, 0},
        {"5 , .TRUE.", 5, true_word, 0},
        {"5\nt", 5, true_word, 0},
        {"5\n\n   \n.true", 5, true_word, 0},
        {"5 True", 5, true_word, 0},
        {"5 Tx", 5, true_word, 0},
        {"5 F", 5, 0, 0},
        {"5 .f", 5, 0, 0},
        {"5\t.FALSE.", 5, 0, 0},
        {"5 T 1.0 2.0", 5, true_word, 0},
        {"5\n1.5", 5, flag_before, 64},
        {"5 /", 5, flag_before, 0},
        {"5/T", 5, flag_before, 0},
        {", F", count_before, 0, 0},
        {"2*", count_before, flag_before, 0},
        {"2*5", 5, flag_before, 64},
        {"2*T", count_before, flag_before, 64},
        {"5", 5, flag_before, 24},
        {"(1,2) T", count_before, flag_before, 64},  // a pair for either: 64
        {"5 (1,2)", 5, flag_before, 64},
        {"5 'T'", 5, flag_before, 64},
        {"5) T", 5, flag_before, 59},
    });
}

TEST(ListReaderParameters, TermCountTable) {
    const std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
    // The fraction is dropped before the range is checked: 2147483647.9 becomes 2147483647 and
    // fits, while 2147483648 is one too large and fails with 64. On the negative side
    // -2147483648.9 still fits and -2147483649 does not. "5x" is malformed and gives 59, whereas a
    // well-formed value of the wrong kind, such as "T" or "'5'", gives 64.
    check_parameters({
        {"5.7 F", 5, 0, 0},
        {"-5.7 F", -5, 0, 0},
        {"1e3 F", 1000, 0, 0},
        {"+7 F", 7, 0, 0},
        {"2147483647 F", 2147483647, 0, 0},
        {"-2147483648 F", int_min, 0, 0},
        {"2147483647.9 F", 2147483647, 0, 0},
        {"-2147483648.9 F", int_min, 0, 0},
        {"2147483648 F", count_before, flag_before, 64},
        {"-2147483649 F", count_before, flag_before, 64},
        {"99999999999999999999 F", count_before, flag_before, 64},
        {"3e9 F", count_before, flag_before, 64},  // beyond 32 bits in real form too
        {"-3e9 F", count_before, flag_before, 64},
        {"1e400 F", count_before, flag_before, 64},
        {"5x F", count_before, flag_before, 59},
        {"'5' F", count_before, flag_before, 64},
        {"T F", count_before, flag_before, 64},
        {"5-3 F", count_before, flag_before, 64},
        {"INF F", count_before, flag_before, 64},
        {"nan F", count_before, flag_before, 64},
        {") F", count_before, flag_before, 59},
    });
}

TEST(ListReaderParameters, TraceFlagAlone) {
    struct flag_case {
        std::string input;
        std::int32_t flag;
        int failure;
    };
    // A number or a quoted text is a proper value of the wrong kind and gives 64; "yes" is no
    // value of any kind and gives 59.
    const std::vector<flag_case> cases = {
        {"1", flag_before, 64}, {"yes", flag_before, 59}, {"1.0", flag_before, 64},
        {".t", true_word, 0},   {"f", 0, 0},              {"'T'", flag_before, 64},
    };
    for (const flag_case& c : cases) {
        SCOPED_TRACE(c.input);
        std::int32_t flag = flag_before;
        string_record_source source(c.input);
        EXPECT_EQ(read_statement(source, {logical_item(flag)}), c.failure);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(ListReaderParameters, LeftoverOfTheRecordIsDroppedAndNextStatementStartsFresh) {
    string_record_source source("5 T 1.0 2.0\n7 F\n");
    list_scan_state state;
    std::int32_t n = 0;
    std::int32_t flag = 0;
    ASSERT_EQ(read_statement(state, source, {integer_item(n), logical_item(flag)}), 0);
    // Ending the statement drops "1.0 2.0" without fetching the next record, which has to remain
    // for the next statement.
    EXPECT_EQ(source.records_fetched(), 1u);
    // The same state is used again on purpose. If anything of the first record survived the new
    // begin, the count would come from "1.0" and not from "7 F".
    ASSERT_EQ(read_statement(state, source, {integer_item(n), logical_item(flag)}), 0);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(flag, 0);
}

// ---- the value list ---------------------------------------------------------

constexpr binary32 unchanged = -99.0f;

// The length of `expected` also sets how many elements are read, so elements that must stay
// untouched have to be listed too.
struct list_case {
    std::string input;
    std::vector<binary32> expected;
    int failure;
};

struct list_outcome {
    int failure;
    std::vector<binary32> terms;
    std::size_t records;  // records fetched
    std::string failed_value = {};  // named by a failure 64
};

list_outcome read_list(const std::string& input, std::size_t count, evaluation how) {
    list_outcome o{0, std::vector<binary32>(count, unchanged), 0};
    string_record_source source(input);
    list_scan_state state;
    // Chooses the path through the reader; everything else about the two reads is equal.
    state.how = how;
    o.failure = read_statement(state, source, {binary32_array_item(o.terms.data(), o.terms.size())}, &o.failed_value);
    o.records = source.records_fetched();
    return o;
}

// The same list read as a converted array with binary32's rule, its elements
// narrowed back (exact: each is a binary32 number widened, or `unchanged`).
list_outcome read_converted_list(const std::string& input, std::size_t count) {
    std::vector<double> elements(count, static_cast<double>(unchanged));
    string_record_source source(input);
    const binary32_rule rule;
    list_scan_state state;
    std::string failed_value;
    // Members in braces are initialized from left to right, so the statement has run and written
    // `failed_value` before that string is copied into the last member. The terms and the record
    // count are filled in afterwards.
    list_outcome o{read_statement(state, source, {converted_array_item(elements.data(), count, rule)}, &failed_value),
                   {}, 0, failed_value};
    for (const double e : elements) o.terms.push_back(static_cast<binary32>(e));
    o.records = source.records_fetched();
    return o;
}

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which == on floats
// would do.
std::vector<std::uint32_t> bits_of(const std::vector<binary32>& terms) {
    std::vector<std::uint32_t> bits;
    for (const binary32 t : terms) bits.push_back(std::bit_cast<std::uint32_t>(t));
    return bits;
}

// Each case is read three times: as the program reads it; term by term, with
// the quick path for plain numbers and the conversion's fast path off; and
// as a converted array with binary32's rule, which hands each value's
// characters to the conversion.
// The two others must make no difference at all.
void check_lists(const std::vector<list_case>& cases) {
    for (const list_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        const list_outcome quick = read_list(c.input, c.expected.size(), evaluation::shortcuts);
        EXPECT_EQ(quick.failure, c.failure);
        for (std::size_t i = 0; i < quick.terms.size(); ++i) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(quick.terms[i]), std::bit_cast<std::uint32_t>(c.expected[i]))
                << "element " << i << ": " << quick.terms[i] << " expected " << c.expected[i];
        }
        const list_outcome general = read_list(c.input, c.expected.size(), evaluation::term_by_term);
        EXPECT_EQ(general.failure, quick.failure) << "the general scan alone";
        EXPECT_EQ(bits_of(general.terms), bits_of(quick.terms)) << "the general scan alone";
        // One record too many could leave every value right and still take the next statement's
        // input away, so the count is compared as well.
        EXPECT_EQ(general.records, quick.records) << "the general scan alone";
        EXPECT_EQ(general.failed_value, quick.failed_value) << "the general scan alone";
        const list_outcome converted = read_converted_list(c.input, c.expected.size());
        EXPECT_EQ(converted.failure, quick.failure) << "a converted array";
        EXPECT_EQ(bits_of(converted.terms), bits_of(quick.terms)) << "a converted array";
        EXPECT_EQ(converted.records, quick.records) << "a converted array";
        EXPECT_EQ(converted.failed_value, quick.failed_value) << "a converted array";
    }
}

TEST(ListReaderValues, DataListTable) {
    const binary32 u = unchanged;
    // A repeat reaching past the last element is cut off: "5*1" fills three elements and succeeds.
    // Input that runs out is 24 and keeps what was stored, as in "1 2". A comma after a record end
    // joins that end as one separator, so in "1\n\n ,\n3" the 3 is the second value and the third
    // is missing, again 24. A pair gives its first component, once per repeat. A repeat count that
    // is a number but unfit, 1.5 or 2147483648, is 64, while a missing one, as in "*5", is 59.
    check_lists({
        {"1.5 2.5 3.5", {1.5f, 2.5f, 3.5f}, 0},
        {"1.5\n2.5\n3.5", {1.5f, 2.5f, 3.5f}, 0},
        {"1.5\n\n   \n2.5\n\n\n3.5\n", {1.5f, 2.5f, 3.5f}, 0},
        {"1.5\t2.5    \t 3.5   ", {1.5f, 2.5f, 3.5f}, 0},
        {"1.5\r\n2.5\r\r\n3.5\r", {1.5f, 2.5f, 3.5f}, 0},
        {"3*0.1", {0.1f, 0.1f, 0.1f}, 0},
        {"1,,3", {1.0f, u, 3.0f}, 0},
        {"1, ,3", {1.0f, u, 3.0f}, 0},
        {"1 /", {1.0f, u, u}, 0},
        {"1 2", {1.0f, 2.0f, u}, 24},
        {"1,2,3", {1.0f, 2.0f, 3.0f}, 0},
        {"1 , 2 ,3", {1.0f, 2.0f, 3.0f}, 0},
        {"1,\n2,\n3", {1.0f, 2.0f, 3.0f}, 0},
        {"1\n,2\n,3", {1.0f, 2.0f, 3.0f}, 0},  // a leading comma joins the record end
        {"1,\n,3", {1.0f, u, 3.0f}, 0},        // two commas enclose a null
        {",2,3", {u, 2.0f, 3.0f}, 0},
        {",,3", {u, u, 3.0f}, 0},
        {"1 2 3 4 5", {1.0f, 2.0f, 3.0f}, 0},
        {"2*,5", {u, u, 5.0f}, 0},
        {"2* 5", {u, u, 5.0f}, 0},
        {"2*\n5", {u, u, 5.0f}, 0},
        {"1*2 3 4", {2.0f, 3.0f, 4.0f}, 0},
        {"0*7 8 9", {7.0f, 8.0f, 9.0f}, 0},   // a zero count uses the value once
        {"-1*7 8 9", {7.0f, 8.0f, 9.0f}, 0},  // so does a negative one
        {"5*1", {1.0f, 1.0f, 1.0f}, 0},
        {"2*1/ 4", {1.0f, 1.0f, u}, 0},
        {"1 3*/", {1.0f, u, u}, 0},
        {"2*(1.5,2) 3", {1.5f, 1.5f, 3.0f}, 0},
        {"(1.5,\n 2.5)\n 2 3", {1.5f, 2.0f, 3.0f}, 0},
        {"( \n1.5\n,\n2.5\n) 2 3", {1.5f, 2.0f, 3.0f}, 0},
        {"2147483648*1", {u, u, u}, 64},
        {"*5", {u, u, u}, 59},
        {"+*5", {u, u, u}, 59},
        {"2*3*4", {u, u, u}, 59},
        {"1.5*2", {u, u, u}, 64},
        {"1 ) 3", {1.0f, u, u}, 59},
        {"1;2;3", {u, u, u}, 59},
        {"1 x 3", {1.0f, u, u}, 59},
        {"1.5\r2.5 3.5", {u, u, u}, 59},  // a CR inside a record is no blank in a number
        {"1 2 3e39", {1.0f, 2.0f, u}, 64},
        {"1 2 'x'", {1.0f, 2.0f, u}, 64},
        // What follows a number decides whether it stands whole.
        {"-.5 +5 1.5)", {-0.5f, 5.0f, 1.5f}, 0},
        {"-.5,+5E1/ 3", {-0.5f, 50.0f, u}, 0},
        {"1.5x 2 3", {u, u, u}, 59},
        {"1.5 2( 3", {1.5f, u, u}, 59},
        {"1.5 2' 3", {1.5f, u, u}, 59},
        {"2*1.5E0,3", {1.5f, 1.5f, 3.0f}, 0},
        {"+.T 2 3", {u, u, u}, 59},
        {"1 -inf 3", {1.0f, -std::numeric_limits<binary32>::infinity(), 3.0f}, 0},
        {"12345678901234567890123 .000000001234567890123e31 3", {1.2345679e22f, 1.2345679e22f, 3.0f}, 0},
        // After record ends, what is not a plain number goes on with the
        // search that passed them: the flags it set still count.
        {"1\n/\n3", {1.0f, u, u}, 0},
        {"1\n2*4", {1.0f, 4.0f, 4.0f}, 0},
        {"1\n\n ,\n3", {1.0f, 3.0f, u}, 24},
        {"1\n,\n,3", {1.0f, u, 3.0f}, 0},
        {"1\n\nT 3", {1.0f, u, u}, 64},
        {"1,\n\n,\n3", {1.0f, u, 3.0f}, 0},
    });
}

// A value that does not convert (64) is named to the source as it stands in
// its record: the number, the repeat count with its asterisk, the logical or
// quoted text where a number belongs, the pair where the count belongs.
TEST(ListReaderValues, AValueThatDoesNotConvertIsNamed) {
    struct named_case {
        std::string input;
        bool parameters;  // the count and the flag; otherwise three binary32 values
        std::string value;
    };
    // In "2*5" the first use has already stored the count and the second fails at the flag, which
    // names "5" alone; "2*T" fails at once and is named with its repeat count. An unfit count
    // keeps its asterisk, as in "1.5*". The pair "(1, 2" is never closed and is named as far as it
    // goes, with its inner blank.
    const named_case cases[] = {
        {"3e9 F", true, "3e9"},         {"INF F", true, "INF"},       {"T F", true, "T"},
        {"5 1.0", true, "1.0"},         {"5\n\n 1.5 T", true, "1.5"}, {"5 'T'", true, "'T'"},
        {"(1,2) T", true, "(1,2)"},     {"(1, 2", true, "(1, 2"},     {"2*5", true, "5"},
        {"2*T", true, "2*T"},           {"1 2 3e39", false, "3e39"},   {"1,-4e38,3", false, "-4e38"},
        {"2*1e39", false, "1e39"},      {"2147483648*1", false, "2147483648*"},
        {"1.5*2", false, "1.5*"},       {"1 2 'x y'", false, "'x y'"}, {"1\n\n.TRUE. 3", false, ".TRUE."},
        {"1 nancy", false, "nancy"},
    };
    for (const named_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        // The count and flag have a single way through the reader. The arrays are read in all
        // three ways, which must name the same text.
        if (c.parameters) {
            std::int32_t n = 0, flag = 0;
            string_record_source source(c.input);
            list_scan_state state;
            std::string value;
            EXPECT_EQ(read_statement(state, source, {integer_item(n), logical_item(flag)}, &value), 64);
            EXPECT_EQ(value, c.value);
        } else {
            const list_outcome o = read_list(c.input, 3, evaluation::shortcuts);
            EXPECT_EQ(o.failure, 64);
            EXPECT_EQ(o.failed_value, c.value);
            EXPECT_EQ(read_list(c.input, 3, evaluation::term_by_term).failed_value, c.value) << "the general scan alone";
            EXPECT_EQ(read_converted_list(c.input, 3).failed_value, c.value) << "a converted array";
        }
    }
}

TEST(ListReaderValues, EmptyArrayStillTakesOneRecord) {
    string_record_source source("1 2 3\n4\n");
    list_scan_state state;
    // With no elements to fill, the statement still takes the record "1 2 3" and drops it, so the
    // next one finds 4 and not 1.
    ASSERT_EQ(read_statement(state, source, {binary32_array_item(nullptr, 0)}), 0);
    binary32 x = unchanged;
    ASSERT_EQ(read_statement(state, source, {binary32_array_item(&x, 1)}), 0);
    EXPECT_EQ(x, 4.0f);

    // As one record is needed even for no elements, an empty source is an end of file.
    string_record_source empty("");
    EXPECT_EQ(read_statement(empty, {binary32_array_item(nullptr, 0)}), 24);
}

TEST(ListReaderValues, SingleValueTable) {
    const binary32 u = unchanged;
    const binary32 inf = std::numeric_limits<binary32>::infinity();
    // The two patterns differ in the sign bit alone. A NaN written without a sign is expected to
    // be the negative one, the same as "-NaN"; only "+nan" gives the positive.
    const binary32 negative_nan = std::bit_cast<binary32>(0xFFC00000u);
    const binary32 positive_nan = std::bit_cast<binary32>(0x7FC00000u);
    const binary32 smallest = std::numeric_limits<binary32>::denorm_min();
    // Ties go to the even neighbour. 2^128 - 2^103 lies midway between the largest number and
    // 2^128, so it overflows, and the input just below it gives the largest number. 2^-150 is half
    // the smallest number and becomes zero, while a value slightly above becomes the smallest.
    // 16777217 is 2^24 + 1 and becomes 16777216. A sign may start an exponent without a letter:
    // "1.5+3" is 1500. Too large is 64, but too small is a zero that keeps its sign.
    check_lists({
        {"1e39", {u}, 64},
        {"3.4028235e38", {std::numeric_limits<binary32>::max()}, 0},
        {"3.4028235677973366e38", {u}, 64},  // 2^128 - 2^103: overflows
        {"3.4028235677973362e38", {std::numeric_limits<binary32>::max()}, 0},
        {"1e-50", {0.0f}, 0},
        {"-1e-50", {-0.0f}, 0},
        {"7.006492321624085e-46", {0.0f}, 0},  // 2^-150 exactly: zero
        {"-7.006492321624085e-46", {-0.0f}, 0},
        {"7.0064923216240862e-46", {smallest}, 0},
        {"1e-40", {1e-40f}, 0},
        {"1.5+3", {1500.0f}, 0},
        {"2.5-1", {0.25f}, 0},
        {"1.5d0", {1.5f}, 0},
        {"1.5q0", {1.5f}, 0},
        {"1.5Q+0", {1.5f}, 0},
        {"15D-1", {1.5f}, 0},
        {"1.5E", {1.5f}, 0},
        {".5", {0.5f}, 0},
        {"5.", {5.0f}, 0},
        {"-0", {-0.0f}, 0},
        {"0.1", {0.1f}, 0},
        {"16777217", {16777216.0f}, 0},
        {"-inf", {-inf}, 0},
        {"+Infinity", {inf}, 0},
        {"INF", {inf}, 0},
        {"nan", {negative_nan}, 0},
        {"-NaN", {negative_nan}, 0},
        {"+nan", {positive_nan}, 0},
        {"nan(1)", {u}, 64},  // a NaN word directly followed by "("
        {"infinit", {u}, 64},
        {"1.5.3", {u}, 59},
        {"1e5.3", {u}, 64},
        {"1+2+3", {u}, 64},
        {"1.5E+", {u}, 64},
        {"+-5", {u}, 59},
        {"1e+-5", {u}, 59},
        {"1e5e3", {u}, 59},
        {".E5", {u}, 59},
        {"E5", {u}, 59},
        {".", {u}, 59},
        {"-", {u}, 59},
        {"1:2", {u}, 59},
        {"T", {u}, 64},
        {"'1.5'", {u}, 64},
        {"(1.5, 2.5)", {1.5f}, 0},
        {"( 1.5 , -inf )", {1.5f}, 0},
        {"(1.5,NaN)", {1.5f}, 0},
        {"(1.5,+2.e3)", {1.5f}, 0},
        {"(1.5, 2.5e-3)", {1.5f}, 59},  // stored before the malformed rest
        {"(1.5 2.5)", {1.5f}, 59},
        {"(1.5, 2.5", {1.5f}, 59},
        {"(1.5, x)", {1.5f}, 59},
        {"(,2)", {u}, 59},
        {"(1e39, 2)", {u}, 64},
    });
}

// A converted array's conversion is given each value's characters as they
// stand, once per element: a repeat hands the same characters again, a pair
// its first component; a null, a slash and what follows it hand nothing. A
// value the conversion refuses is 64 there, the elements before it kept.
TEST(ListReaderValues, ConvertedArrayHandsOverEachValuesCharacters) {
    // Stands in for a real conversion. It keeps the characters of each call and answers with the
    // number of calls so far, so an element's value tells which call filled it.
    class recording final : public value_conversion {
    public:
        bool convert(std::string_view chars, double& out) const override {
            seen.emplace_back(chars);
            out = static_cast<double>(seen.size());
            // The output is set before the refusal, so the "66" case also proves that the result
            // of a refused conversion is not stored.
            return chars != "66";
        }
        // Mutable because convert is const and still has to keep its record.
        mutable std::vector<std::string> seen;
    };
    struct handed_case {
        std::string input;
        std::vector<std::string> seen;
        std::vector<double> elements;  // the i-th value handed over is stored as i
        int failure;
    };
    const double u = unchanged;
    // In the first case the null between the two commas makes no call, so the fourth element stays
    // as it was and the numbering goes on behind it: 1, 2, 3, untouched, 4, 5. The slash then ends
    // the list before 9 is handed over. In the second case "2*" before a record end is two nulls,
    // and ".5e" is the third call. After the refused "66" the 3 is never handed over.
    for (const handed_case& c : std::vector<handed_case>{
             {"1.5+3 2*15D-1,,( 1e0 ,\n -2 ) 7/ 9", {"1.5+3", "15D-1", "15D-1", "1e0", "7"}, {1, 2, 3, u, 4, 5, u}, 0},
             {"-inf +NaN 2*\n.5e /", {"-inf", "+NaN", ".5e"}, {1, 2, u, u, 3, u, u}, 0},
             {"3*00012345678901234567890123456789 x", {"00012345678901234567890123456789", "00012345678901234567890123456789",
                                                      "00012345678901234567890123456789"}, {1, 2, 3, u, u, u, u}, 59},
             {"1 66 3", {"1", "66"}, {1, u, u, u, u, u, u}, 64},
             {"1 2 3", {"1", "2", "3"}, {1, 2, 3, u, u, u, u}, 24},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        const recording conversion;
        // Seven elements are more than any case fills, so the tail shows that nothing is stored
        // beyond the last value.
        std::vector<double> elements(7, u);
        string_record_source source(c.input);
        EXPECT_EQ(read_statement(source, {converted_array_item(elements.data(), elements.size(), conversion)}), c.failure);
        EXPECT_EQ(conversion.seen, c.seen);
        EXPECT_EQ(elements, c.elements);
    }
}

TEST(ListReaderValues, FailureLeavesEarlierElementsAndRecordsStatus) {
    string_record_source source("1.5 2.5 1.5.3 4");
    list_scan_state state;
    std::vector<binary32> terms(4, unchanged);
    // "1.5.3" is malformed as a whole. Its start is not taken as 1.5, and the 4 behind it is never
    // reached.
    EXPECT_EQ(read_statement(state, source, {binary32_array_item(terms.data(), terms.size())}), 59);
    EXPECT_EQ(terms, (std::vector<binary32>{1.5f, 2.5f, unchanged, unchanged}));
    // The number stays in the state after the exception has left the reader, so it can be read
    // there as well.
    EXPECT_EQ(state.status, 59);
}

TEST(ListReader, TokenBufferThatCannotBeObtainedIs41) {
    string_record_source source("data.txt");
    list_scan_state state;
    // Replaces the way the state gets its memory with one that yields none, which is how the
    // shortage is produced without using up real memory.
    state.obtain_buffer = [](std::size_t) -> void* { return nullptr; };
    std::string name(260, '#');
    EXPECT_EQ(read_statement(state, source, {text_item(name.data(), name.size())}), 41);
    // The buffer is asked for before the first record, so a statement that fails here has used up
    // no input.
    EXPECT_EQ(source.records_fetched(), 0u);
}

TEST(ListReader, HoldsTheTokenBufferOnlyDuringTheStatement) {
    string_record_source source("a\n");
    list_scan_state state;
    std::string name(4, '#');
    // The three steps are called one by one here, because read_statement gives no view of the
    // state between them.
    begin_list_read(state, source);
    EXPECT_NE(state.token_buffer, nullptr);
    // After the begin no character has been looked at: the scan stands at the start of a record
    // with nothing but blanks behind it. Reading "a" has to turn both flags round.
    EXPECT_TRUE(state.new_record);
    EXPECT_FALSE(state.nonblank_seen);
    read_list_item(state, source, text_item(name.data(), name.size()));
    EXPECT_FALSE(state.new_record);
    EXPECT_TRUE(state.nonblank_seen);
    end_list_read(state);
    EXPECT_EQ(state.token_buffer, nullptr);
}

// ---- record modes and the fixed-width control text -----------------------

TEST(RecordModes, FreeFormReadsAskFreeFormAndTheFixedReadDoesNot) {
    string_record_source source("control\r\r\n5 T\r\r\n1\r\n2\r\n");
    char control[80];
    // The fixed read comes first and takes one whole record, so the free-form statements after it
    // start at "5 T".
    read_fixed_text(source, control, sizeof control);
    EXPECT_EQ(std::string(control, 8), "control\r");  // only one CR removed
    std::int32_t n = 0;
    std::int32_t flag = 0;
    ASSERT_EQ(read_statement(source, {integer_item(n), logical_item(flag)}), 0);
    binary32 terms[2] = {};
    // The two values stand in separate records, so this one statement fetches twice.
    ASSERT_EQ(read_statement(source, {binary32_array_item(terms, 2)}), 0);
    // One entry per fetch: false for the fixed read, one true for "5 T" and two for the records
    // "1" and "2".
    EXPECT_EQ(source.fetch_modes(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(terms[1], 2.0f);
}

TEST(FixedTextReader, ControlRecordTable) {
    struct fixed_case {
        std::string input;
        std::string expected;  // the 80 characters
        int failure;
    };
    const std::string hundred = std::string(80, 'a') + std::string(20, 'b');
    // An empty record and an empty source differ: the first fills the 80 characters with blanks
    // and succeeds, the second is 24 and leaves them untouched. Quotes, commas, slashes and tabs
    // mean nothing to this reader and are copied as they stand.
    const std::vector<fixed_case> cases = {
        {"0123456789", "0123456789" + std::string(70, ' '), 0},
        {hundred + "\nrest", std::string(80, 'a'), 0},
        {"\nsecond", std::string(80, ' '), 0},
        {"LIS 'x',/\t", "LIS 'x',/\t" + std::string(70, ' '), 0},
        {"", std::string(80, '#'), 24},
    };
    for (const fixed_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        std::string control(80, '#');
        string_record_source source(c.input);
        int failure = 0;
        // The fixed reader is one call without a scan state, so its failure is caught here and not
        // in read_statement.
        try {
            read_fixed_text(source, control.data(), control.size());
        } catch (const read_failure& f) {
            failure = f.number;
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(control, c.expected);
    }
}

TEST(FixedTextReader, NextStatementStartsWithTheFollowingRecord) {
    // The first record goes on with " 9 T" behind the 80 characters that are kept. If that rest
    // were still waiting, the statement below would store 9 and true and not 4 and false.
    string_record_source source(std::string(100, 'c') + " 9 T\n4 F\n");
    char control[80];
    read_fixed_text(source, control, sizeof control);
    std::int32_t n = 0;
    // Starts as true, so the 0 checked at the end can only come from the F that was read.
    std::int32_t flag = -1;
    ASSERT_EQ(read_statement(source, {integer_item(n), logical_item(flag)}), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(flag, 0);
}

}  // namespace
