// A small reader of RFC 4180 CSV for the tests: records end with CR LF (a
// lone LF is taken too), fields are separated by commas, a field in double
// quotes may hold commas, line ends and doubled quotes.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The significant digits of a number's text: its digits before any exponent,
// without the zeros that lead or trail ("-0.00120e+05" gives "12").
inline std::string significant_digits(const std::string& text) {
    std::string digits;
    for (const char ch : text.substr(0, text.find_first_of("eE")))
        if (ch >= '0' && ch <= '9') digits += ch;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// The text of one significant digit fewer than `text` has, nearest to v
// (printf's correct rounding), where it reads back to v too; otherwise "".
// A text that reads back to v and has "" here is the shortest for v: if any
// shorter one read back, so would the nearest of its length, except at a
// power of two, whose lower neighbour is nearer, so that a shorter text
// above it may go unseen (never the other way round).
inline std::string shorter_text_for(const std::string& text, double v) {
    const std::size_t digits = significant_digits(text).size();
    if (digits <= 1) return "";
    char shorter[48];
    std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(digits) - 2, v);
    return std::strtod(shorter, nullptr) == v ? shorter : "";
}

inline std::vector<std::vector<std::string>> read_csv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        any = true;
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            record.push_back(field);
            field.clear();
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (ch == '\n') {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
        }
    }
    if (any) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

// The index of the column `name` in a CSV's header; a test failure (and 0)
// where there is none.
inline std::size_t column_of(const std::vector<std::string>& header, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}
