// The hazard notes of a list read as plain numbers, which skip the values'
// text, against the notes of the same file scanned line by line: the same
// notes, word for word, whatever follows the values, with or without CRs.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/input/hazard_notes.h"
#include "recio/input/data_file.h"
#include "support/string_record_source.h"

namespace {

// The notes of `text` with what reading it as sumerr does learned, and
// whether the two threads read its values (only then is there a place).
std::vector<std::string> notes_after_reading(const std::string& text, bool& plain) {
    string_record_source source(text);
    const data_request request = read_data_parameters(source);
    std::vector<binary32> terms(static_cast<std::size_t>(std::max(request.n, 0)));
    plain_values_read values;
    values.count = request.n;
    plain = read_list_values(source, terms.data(), request.n, evaluation::shortcuts, &values.place, 0);
    return hazard_notes(text, plain ? &values : nullptr);
}

// `rows` records of `per_row` values each.
std::string values(int rows, int per_row, const std::string& row_end = "\n") {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int v = 0; v < per_row; ++v) {
            if (v > 0) text += ' ';
            text += std::to_string(r * per_row + v);
            text += ".5e-1";
        }
        text += row_end;
    }
    return text;
}

TEST(HazardNotesSkip, SameNotesAsTheLineByLineScan) {
    const std::string body = values(40, 5);  // 200 values on lines 3 to 42
    const std::string crlf = values(40, 5, "\r\n");
    std::string stray_cr = body;
    stray_cr.insert(stray_cr.find('\n', 100), "\r\r");  // "...\r\r\n" early on
    std::string cr_between = body;
    cr_between.insert(cr_between.find(' ', 300) + 1, "\r ");
    const struct {
        const char* name;
        std::string text;
        bool notes;  // the file has notes (checked, so that the table keeps cases that do)
    } cases[] = {
        {"exactly the count, clean", "Data list\n200 F\n" + body, false},
        {"more values on later lines", "Data list\n190 F\n" + body, true},
        {"more values, CR LF records", "Data list\n190 F\n" + crlf, true},
        {"more values after the count's last line", "Data list\n200 F\n" + body + "1 2\n", true},
        {"more values on the count's last line", "Data list\n198 F\n" + body, true},
        {"the count's last value without LF", "Data list\n200 F\n" + body.substr(0, body.size() - 1), false},
        {"a fraction and a decimal comma after the values", "Data list\n200 F\n" + body + "1/3 2,5\n", true},
        {"results of an earlier run after the values", "Data list\n200 F\n" + body + "\n   SUMA_EF 1/3\n", false},
        {"words on the count's last line", "Data list\n198 F\n" + body.substr(0, body.size() - 1) + " abc\n1 2\n",
         false},
        {"a slash on the count's last line, then more", "Data list\n198 F\n" + body.substr(0, body.size() - 1) +
                                                            " /\n1 2\n", true},
        {"stray CRs early, more values after", "Data list\n190 F\n" + stray_cr + "1/3\n", false},
        {"a CR between values, more after", "Data list\n190 F\n" + cr_between, false},
        {"the flag on line 3", "Data list\n200\nF\n" + body + "1/3\n", false},
        {"text after the flag, then the values", "Data list\n190 F x\n" + body, true},
        {"a title with series words", "Harmonic series\n190 F\n" + body, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool plain = false;
        const std::vector<std::string> skipped = notes_after_reading(c.text, plain);
        EXPECT_EQ(skipped, hazard_notes(c.text));
        EXPECT_EQ(!skipped.empty(), c.notes);
        EXPECT_TRUE(plain);
    }
}

TEST(HazardNotesSkip, TheLinesNamedAfterASkip) {
    bool plain = false;
    const std::string text = "Data list\n7 F\n1 2 3\n4 5\n6 7 8\n9\n1/3\n";
    const std::vector<std::string> notes = notes_after_reading(text, plain);
    EXPECT_TRUE(plain);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].rfind("line 7: '1/3': the slash ends the list", 0), 0u) << notes[0];
    EXPECT_EQ(notes[1].rfind("line 5: the file holds 10 values, more than the count 7: sumerr reads the first 7, up "
                             "to line 5; the rest is never read, and its results replace every line after line 5",
                             0),
              0u)
        << notes[1];
}

}  // namespace
