// README's examples of sumerr-compare: each command a checked section shows,
// run as written (in a copy of the folders it names), one after another;
// the last prints exactly the table the README shows, and a plot is drawn
// without a warning (where gnuplot is installed).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

struct readme_section {
    std::vector<std::vector<std::string>> commands;  // the words of each command line, in order
    std::string table;                               // the first text block after them, lines ended by LF
};

// Every section after a line "<!-- checked command: tests/compare/readme_section_test.cc ...":
// its indented command lines, then its ```text block.
std::vector<readme_section> sections_of_readme() {
    std::ifstream in(std::string(SUMERR_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::vector<readme_section> sections;
    enum { before, after_marker, in_commands, in_table } at = before;
    for (std::string line; std::getline(in, line);) {
        if (at == before && line.starts_with("<!-- checked command: tests/compare/readme_section_test.cc")) {
            sections.emplace_back();
            at = after_marker;
        } else if ((at == after_marker || at == in_commands) && line.starts_with("    ")) {
            std::istringstream words(line);
            std::vector<std::string> command;
            for (std::string w; words >> w;) command.push_back(w);
            sections.back().commands.push_back(command);
            at = in_commands;
        } else if (at == in_commands && line == "```text") {
            at = in_table;
        } else if (at == in_table) {
            if (line == "```") {
                at = before;
            } else {
                sections.back().table += line + "\n";
            }
        }
    }
    return sections;
}

// `command` without its --plot and the file after it.
std::vector<std::string> without_plot(const std::vector<std::string>& command) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command[i] == "--plot") {
            ++i;
        } else {
            out.push_back(command[i]);
        }
    }
    return out;
}

TEST(ReadmeSection, CommandsPrintTheTablesShown) {
    if (address_sanitizer_build) GTEST_SKIP() << "8 decades of every method: the Release build checks the README";
    const std::vector<readme_section> sections = sections_of_readme();
    ASSERT_EQ(sections.size(), 2u);
    const bool gnuplot = !program_on_path("gnuplot").empty();
    for (const readme_section& s : sections) {
        ASSERT_FALSE(s.commands.empty());
        ASSERT_FALSE(s.table.empty());
        SCOPED_TRACE(s.table.substr(0, s.table.find('\n')));
        // The data file as the README names it, in a folder of the test's own.
        temp_folder dir;
        std::filesystem::create_directories(dir.path() / "examples");
        std::filesystem::create_directories(dir.path() / "build");  // where the README's plot goes
        std::filesystem::copy_file(std::string(SUMERR_SOURCE_DIR) + "/examples/harmonic-8.dat",
                                   dir.path() / "examples" / "harmonic-8.dat");
        for (std::size_t k = 0; k < s.commands.size(); ++k) {
            const std::vector<std::string>& command = s.commands[k];
            ASSERT_GE(command.size(), 2u);
            ASSERT_EQ(command[0], "build/sumerr-compare");
            child_setup setup;
            // Without gnuplot only the table can be checked: the same command without its plot.
            setup.args = gnuplot ? command : without_plot(command);
            setup.args[0] = SUMERR_COMPARE_BINARY;
            setup.directory = dir.path().string();
            setup.env = {sanitizer_env()};
            setup.timeout_seconds = 120;
            const child_result r = run_child(setup);
            if (k + 1 == s.commands.size()) {
                EXPECT_EQ(r.out, s.table);
                EXPECT_EQ(r.err, "");
            }
            EXPECT_EQ(r.exit_status, 0) << r.err;
        }
    }
}

}  // namespace
