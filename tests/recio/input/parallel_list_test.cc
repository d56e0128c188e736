// The two-thread reading of a data list against the list reader, record by
// record: the same values (bit for bit), the same failure, the same records
// read. Plain lists must take the two threads; everything else must come out
// exactly as the list reader alone makes it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure_number.h"
#include "recio/input/data_file.h"
#include "recio/input/parallel_list.h"
#include "support/string_record_source.h"

namespace {

struct outcome {
    int failure = 0;
    std::vector<std::uint32_t> bits;
    std::size_t records = 0;
    bool operator==(const outcome&) const = default;
};

// A data file's text: the control record, the count line, then `body`.
std::string data_file(std::int32_t n, const std::string& body) { return "list\n" + std::to_string(n) + " F\n" + body; }

// The values read `how`; with shortcuts, on two threads from the first value on.
outcome read_as(const std::string& text, evaluation how) {
    string_record_source source(text);
    outcome o;
    std::vector<binary32> terms;
    try {
        const data_request r = read_data_parameters(source);
        terms.assign(static_cast<std::size_t>(std::max(r.n, 0)), 0.0f);
        read_list_values(source, terms.data(), r.n, how, nullptr, 0);
    } catch (const read_failure& f) {
        o.failure = f.number;
    }
    o.bits.resize(terms.size());
    if (!terms.empty()) std::memcpy(o.bits.data(), terms.data(), terms.size() * sizeof(binary32));
    o.records = source.records_fetched();
    return o;
}

// Whether the two threads took the list (no fall back to the list reader).
// When they did, the place they tell holds the input from the values' first
// record (the third here) to its end, and the n values end `length` into it,
// just after a value's last character.
bool taken_whole(const std::string& text) {
    string_record_source source(text);
    const data_request r = read_data_parameters(source);
    std::vector<binary32> terms(static_cast<std::size_t>(std::max(r.n, 0)));
    plain_list_place place;
    const bool taken = read_plain_list(source, terms.data(), terms.size(), true, &place);
    if (taken) {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        const std::size_t values_start = text.find('\n', text.find('\n') + 1) + 1;
        EXPECT_EQ(place.rest, text.size() - values_start);
        EXPECT_LE(place.length, place.rest);
        const std::string_view values = std::string_view(text).substr(values_start, place.length);
        const std::size_t after = values_start + place.length;
        EXPECT_TRUE(!values.empty() && !blank(values.back()));
        EXPECT_TRUE(after == text.size() || blank(text[after]));
        // n values: fields between blanks.
        std::size_t fields = 0;
        for (std::size_t i = 0; i < values.size(); ++i) fields += !blank(values[i]) && (i == 0 || blank(values[i - 1])) ? 1 : 0;
        EXPECT_EQ(fields, terms.size());
    }
    return taken;
}

void expect_same(const std::string& text, bool plain) {
    const outcome reference = read_as(text, evaluation::term_by_term);
    const outcome parallel = read_as(text, evaluation::shortcuts);
    EXPECT_EQ(parallel, reference);
    EXPECT_EQ(taken_whole(text), plain);
}

struct list_case {
    const char* name;
    std::int32_t n;
    std::string body;
    bool plain;  // read by the two threads
};

TEST(ParallelList, SameAsTheListReaderOnSmallLists) {
    const list_case cases[] = {
        {"one record", 3, "1.5 -2 +.25\n", true},
        {"over records, tabs, blank records", 4, "1\t2\n\n   \n3\n 4\n", true},
        {"CR LF records and CRs at a record's end", 3, "1.5\r\n2.5\r\r\n3\r\n", true},
        {"a CR between values is a blank", 3, "1 \r 2\r\n3\n", true},
        {"last record without LF", 2, "1 2", true},
        {"the rest of the n-th value's record is not read", 2, "1 2 junk, / 'x\nmore\n", true},
        {"later records are not read", 2, "1 2\n3*4 , ,\n", true},
        {"exponent forms", 5, "1.5E 1.5+3 2D2 3q-1 1e-45\n", true},
        {"signed zeros and tiny values", 4, "-0 +0 -1e-50 7e-46\n", true},
        {"too few values: end of file", 3, "1 2\n", false},
        {"no record at all", 2, "", false},
        {"a negative count: no values", -2, ".true.\n", false},
        {"a comma separates", 3, "1, 2 3\n", false},
        {"a null", 3, "1,,3\n", false},
        {"a slash ends the list", 3, "1 2 /\n", false},
        {"a repeat", 3, "3*1.5\n", false},
        {"a quote", 2, "1 'x'\n", false},
        {"a pair", 2, "(1.5, 2) 3\n", false},
        {"a word", 2, "1 INF\n", false},
        {"a logical", 2, "1 .T\n", false},
        {"overflow", 2, "1 1e39\n", false},
        {"letters after a number", 2, "1 1.5abc\n", false},
        {"a CR inside a number's record", 2, "1.5\r2\n", false},
        {"a NUL byte", 2, std::string("1 \0 2\n", 6), false},
        {"a sign alone", 2, "1 - 2\n", false},
        {"an exponent sign without digits", 2, "1 1E+\n", false},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same(data_file(c.n, c.body), c.plain);
    }
}

// A list of `n` values written `per_record` to a record, each drawn by `draw`.
template <class Draw>
std::string generated(std::size_t n, std::size_t per_record, Draw draw) {
    std::string body;
    for (std::size_t i = 0; i < n; ++i) {
        body += draw(i);
        body += (i + 1) % per_record == 0 ? "\n" : " ";
    }
    return body;
}

TEST(ParallelList, SameAsTheListReaderWhenCutInTwo) {
    std::mt19937_64 rng(2026);
    const auto random_value = [&](std::size_t) {
        char text[40];
        const double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 90);
        std::snprintf(text, sizeof text, "%.*g", static_cast<int>(rng() % 12) + 1, (rng() & 1) ? v : -v);
        return std::string(text);
    };
    const std::size_t n = 30000;
    const std::string values = generated(n, 7, random_value);
    // Short values first, long ones after, and the other way round: the cut
    // lands far from where the first values suggest.
    const std::string short_then_long =
        generated(n / 2, 9, [](std::size_t i) { return std::to_string(i % 10); }) +
        generated(n / 2, 3, [](std::size_t i) { return "1.2345678901234E-" + std::to_string(i % 30); });
    const std::string long_then_short =
        generated(n / 2, 3, [](std::size_t i) { return "-9.8765432109876E+" + std::to_string(i % 30); }) +
        generated(n / 2, 11, [](std::size_t i) { return std::to_string(i % 7); });
    std::string comma_late = values;
    comma_late[comma_late.find(' ', comma_late.size() * 3 / 4)] = ',';
    const struct {
        const char* name;
        std::string text;
        bool plain;
    } cases[] = {
        {"random values", data_file(n, values), true},
        {"more values than the count, then notes", data_file(n - 1234, values + "notes, 'x'\n"), true},
        {"short values, then long ones", data_file(n, short_then_long), true},
        {"long values, then short ones", data_file(n, long_then_short), true},
        {"short values, then long ones, more than the count", data_file(n - 5000, short_then_long), true},
        {"a comma late in the list", data_file(n, comma_late), false},
        {"a comma after the count", data_file(n / 2, comma_late), true},
        {"end of file before the count", data_file(n + 1, values), false},
        {"a repeat first", data_file(n, "2*3 " + values), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same(c.text, c.plain);
    }
}

}  // namespace
