// The method table against what is written about the methods by hand: the
// help names every key --methods takes, and README's table of methods every
// label.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "compare/rows/method_table.h"
#include "tests/compare/compare_child.h"

namespace {

// `text` with every run of blanks and line ends as one blank.
std::string folded(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        const bool blank = ch == ' ' || ch == '\n';
        if (!blank) {
            out += ch;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    return out;
}

TEST(MethodTable, TheHelpNamesEveryKeyOfMethods) {
    temp_folder dir;
    const child_result help = run_compare(dir, {"--help"});
    ASSERT_EQ(help.exit_status, 0);
    const std::string text = folded(help.out);
    const std::size_t at = text.find("--methods LIST");
    ASSERT_NE(at, std::string::npos);
    // Those every run sums, then those summed when asked for.
    for (const bool asked : {false, true}) {
        std::string keys;
        for (const method_descriptor& d : method_table) {
            if (d.when_asked == asked) keys += std::string(keys.empty() ? "" : ", ") + d.key;
        }
        EXPECT_NE(text.find(keys + " ", at), std::string::npos) << keys;
    }
}

// A tree's bound needs its depths, and only a tree's takes them (the
// addresses of functions are no constants for every build's compile-time
// checks, so this one is here).
TEST(MethodTable, EveryTreeBoundHasItsDepths) {
    for (const method_descriptor& d : method_table) {
        EXPECT_EQ(d.depths != nullptr, d.bound == bound_formula::tree) << d.key;
    }
}

TEST(MethodTable, TheReadmeDescribesEveryMethod) {
    std::ifstream in(std::string(SUMERR_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    std::string text;
    for (const char ch : all.str()) {
        if (ch != '`') text += ch;
    }
    for (const method_descriptor& d : method_table) {
        EXPECT_NE(text.find(std::string("\n| ") + d.label + " | "), std::string::npos) << d.label;
    }
}

}  // namespace
