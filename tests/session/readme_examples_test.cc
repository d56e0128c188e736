// The examples of README.md, run by the program: every block marked
// "<!-- checked example -->" in the README is a data file followed by the
// records the file must hold after the run, so the README and the program
// cannot drift apart; sumerr-compare, run on the file first, writes exactly
// the notes shown after the example (none where none are shown). The values
// the README quotes for the number forms must each stand in one of those
// checked rows.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

struct readme_example {
    int line = 0;                       // of the marker, for messages
    std::string data_file;              // the data file, each line ended by LF
    std::vector<std::string> expected;  // records between bars, or "..."
    // What sumerr-compare writes on standard error for the data file, before
    // sumerr runs: the lines of the "<!-- checked notes -->" block after the
    // example (none without one), and the file's name there.
    std::string file_name = "example.dat";
    std::string notes;
};

struct readme_text {
    std::vector<readme_example> examples;
    std::vector<std::string> quoted_forms;  // the values quoted in the number forms part
    std::vector<std::string> problems;      // malformed examples
};

std::vector<std::string> readme_lines() {
    std::ifstream in(std::string(SUMERR_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of the next fenced block at or after `at`; `at` ends after it.
bool next_fenced_block(const std::vector<std::string>& lines, std::size_t& at, std::vector<std::string>& block) {
    while (at < lines.size() && lines[at].rfind("```", 0) != 0) ++at;
    if (at == lines.size()) return false;
    block.clear();
    for (++at; at < lines.size(); ++at) {
        if (lines[at].rfind("```", 0) == 0) {
            ++at;
            return true;
        }
        block.push_back(lines[at]);
    }
    return false;
}

// The spans between backquotes in `line`.
std::vector<std::string> quoted_spans(const std::string& line) {
    std::vector<std::string> spans;
    for (std::size_t open = line.find('`'); open != std::string::npos;) {
        const std::size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(line.substr(open + 1, close - open - 1));
        open = line.find('`', close + 1);
    }
    return spans;
}

// Whether `span` reads like a value as a general field shows it: digits with
// a point, perhaps a sign and an exponent, or the words for overflow and NaN.
bool is_shown_value(const std::string& span) {
    if (span == "Infinity" || span == "NaN") return true;
    return span.find('.') != std::string::npos && span.find_first_of("0123456789") != std::string::npos &&
           span.find_first_not_of("0123456789.E+-") == std::string::npos;
}

// The blank-separated fields of a record.
std::vector<std::string> fields_of(const std::string& record) {
    std::istringstream in(record);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

// The "<!-- checked notes -->" block between the example's blocks, which end
// before `at`, and the next example: an indented block whose first line is
// "$ build/sumerr-compare NAME > /dev/null", the rest what it writes on
// standard error.
void read_notes_block(const std::vector<std::string>& lines, std::size_t at, readme_example& example,
                      std::vector<std::string>& problems) {
    for (; at < lines.size() && lines[at] != "<!-- checked example -->"; ++at) {
        if (lines[at] != "<!-- checked notes -->") continue;
        const std::string where = "line " + std::to_string(at + 1) + ": ";
        ++at;
        while (at < lines.size() && lines[at].empty()) ++at;
        const std::string command = "    $ build/sumerr-compare ";
        const std::string quiet = " > /dev/null";
        if (at == lines.size() || !lines[at].starts_with(command) || !lines[at].ends_with(quiet)) {
            problems.push_back(where + "the notes block must begin with \"" + command + "NAME" + quiet + "\"");
            return;
        }
        example.file_name = lines[at].substr(command.size(), lines[at].size() - command.size() - quiet.size());
        for (++at; at < lines.size() && lines[at].starts_with("    "); ++at) example.notes += lines[at].substr(4) + "\n";
        return;
    }
}

readme_text parse_readme() {
    const std::vector<std::string> lines = readme_lines();
    readme_text text;
    bool in_forms = false;
    for (std::size_t at = 0; at < lines.size();) {
        const std::string& line = lines[at];
        if (line.rfind("<!-- number forms", 0) == 0) in_forms = true;
        if (line.rfind("<!-- /number forms", 0) == 0) in_forms = false;
        if (in_forms) {
            for (const std::string& span : quoted_spans(line))
                if (is_shown_value(span)) text.quoted_forms.push_back(span);
        }
        if (line != "<!-- checked example -->") {
            ++at;
            continue;
        }
        readme_example example;
        example.line = static_cast<int>(at) + 1;
        std::vector<std::string> data, expected;
        ++at;
        if (!next_fenced_block(lines, at, data) || !next_fenced_block(lines, at, expected)) {
            text.problems.push_back("line " + std::to_string(example.line) + ": two fenced blocks must follow");
            continue;
        }
        for (const std::string& d : data) example.data_file += d + "\n";
        read_notes_block(lines, at, example, text.problems);
        for (const std::string& e : expected) {
            if (e == "...") {
                example.expected.push_back(e);
            } else if (e.size() >= 2 && e.front() == '|' && e.back() == '|') {
                example.expected.push_back(e.substr(1, e.size() - 2));
            } else {
                text.problems.push_back("line " + std::to_string(example.line) + ": \"" + e +
                                        "\" is neither a record between bars nor ...");
            }
        }
        text.examples.push_back(example);
    }
    return text;
}

// Whether `records` from `r` on match `pattern` from `p` on; "..." stands for
// any number of records.
bool records_match(const std::vector<std::string>& pattern, std::size_t p, const std::vector<std::string>& records,
                   std::size_t r) {
    if (p == pattern.size()) return r == records.size();
    if (pattern[p] == "...") {
        for (std::size_t k = r; k <= records.size(); ++k)
            if (records_match(pattern, p + 1, records, k)) return true;
        return false;
    }
    return r < records.size() && records[r] == pattern[p] && records_match(pattern, p + 1, records, r + 1);
}

struct file_records {
    std::vector<std::string> text;  // without the line end
    std::vector<bool> crlf;         // ended by CR LF rather than LF alone
    bool ends_in_line_end = true;
};

file_records split_records(const std::string& bytes) {
    file_records records;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            records.ends_in_line_end = false;
            records.text.push_back(bytes.substr(start));
            records.crlf.push_back(false);
            break;
        }
        const bool cr = lf > start && bytes[lf - 1] == '\r';
        records.text.push_back(bytes.substr(start, lf - start - (cr ? 1 : 0)));
        records.crlf.push_back(cr);
        start = lf + 1;
    }
    return records;
}

std::string barred(const std::vector<std::string>& records) {
    std::string shown;
    for (const std::string& r : records) shown += "|" + r + "|\n";
    return shown;
}

TEST(ReadmeExamples, EveryCheckedExampleIsWhatTheProgramWrites) {
    const readme_text text = parse_readme();
    for (const std::string& p : text.problems) ADD_FAILURE() << "README.md " << p;
    // The README shows examples for the data file, the list syntax, each
    // number form, the drift of the compensated sum and the trace.
    ASSERT_GE(text.examples.size(), 12u) << "the checked examples of README.md were not found";

    for (const readme_example& example : text.examples) {
        SCOPED_TRACE("README.md line " + std::to_string(example.line) + ": " +
                     example.data_file.substr(0, example.data_file.find('\n')));
        temp_folder dir;
        dir.write(example.file_name, example.data_file);
        // The companion first, as README advises: its notes are the ones shown.
        child_setup compare;
        compare.args = {SUMERR_COMPARE_BINARY, example.file_name};
        compare.directory = dir.path().string();
        compare.env = {sanitizer_env()};
        compare.timeout_seconds = 300;
        const child_result compared = run_child(compare);
        EXPECT_EQ(compared.exit_status, 0) << compared.err;
        EXPECT_EQ(compared.err, example.notes) << "sumerr-compare's notes";
        EXPECT_EQ(dir.read(example.file_name), example.data_file);

        child_setup setup = sumerr_setup(dir.path().string(), example.file_name + "\n");
        setup.timeout_seconds = 300;
        const child_result result = run_child(setup);
        ASSERT_FALSE(result.timed_out);
        ASSERT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err, "");

        const file_records records = split_records(dir.read(example.file_name));
        EXPECT_TRUE(records.ends_in_line_end);
        EXPECT_TRUE(records_match(example.expected, 0, records.text, 0))
            << "the file after the run, between bars:\n"
            << barred(records.text);
        // The results are the records from the first one ended by CR LF on;
        // every one of them is ended so.
        bool in_results = false;
        for (std::size_t i = 0; i < records.text.size(); ++i) {
            in_results = in_results || records.crlf[i];
            EXPECT_EQ(records.crlf[i], in_results) << "record " << i + 1 << " |" << records.text[i] << "|";
        }
        EXPECT_TRUE(in_results) << "no result records";
    }
}

// Each value the README quotes for the number forms is one field of a
// checked row, so the forms it describes are the program's.
TEST(ReadmeExamples, EveryQuotedNumberFormStandsInACheckedRow) {
    const readme_text text = parse_readme();
    ASSERT_GE(text.quoted_forms.size(), 10u) << "the number forms part of README.md was not found";
    for (const std::string& value : text.quoted_forms) {
        SCOPED_TRACE(value);
        bool found = false;
        for (const readme_example& example : text.examples)
            for (const std::string& record : example.expected)
                for (const std::string& field : fields_of(record)) found = found || field == value;
        EXPECT_TRUE(found) << value << " is in no checked example row of README.md";
    }
}

}  // namespace
