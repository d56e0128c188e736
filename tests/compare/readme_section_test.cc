// README's "Studying the errors": the command it shows, run as written (in a
// copy of the folders it names), prints exactly the table the README shows,
// and draws its plot without a warning (where gnuplot is installed); so do
// the commands of its probabilistic bounds.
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

// The section after the README's first comment that begins with `marker`.
readme_section section_of_readme(const std::string& marker) {
    std::ifstream in(std::string(SUMERR_SOURCE_DIR) + "/README.md", std::ios::binary);
    readme_section s;
    enum { before, after_marker, in_commands, in_table, done } at = before;
    for (std::string line; at != done && std::getline(in, line);) {
        if (at == before && line.starts_with("<!-- " + marker)) {
            at = after_marker;
        } else if ((at == after_marker || at == in_commands) && line.starts_with("    ")) {
            std::istringstream words(line);
            s.commands.emplace_back();
            for (std::string w; words >> w;) s.commands.back().push_back(w);
            at = in_commands;
        } else if (at == in_commands && line == "```text") {
            at = in_table;
        } else if (at == in_table) {
            if (line == "```") {
                at = done;
            } else {
                s.table += line + "\n";
            }
        }
    }
    return s;
}

TEST(ReadmeSection, CommandPrintsTheTableShown) {
    if (address_sanitizer_build) GTEST_SKIP() << "8 decades of every method: the Release build checks the README";
    const readme_section s = section_of_readme("checked command: tests/compare/readme_section_test.cc");
    ASSERT_EQ(s.commands.size(), 1u);
    const std::vector<std::string>& command = s.commands[0];
    ASSERT_GE(command.size(), 2u);
    ASSERT_EQ(command[0], "build/sumerr-compare");
    ASSERT_FALSE(s.table.empty());

    // The data file as the README names it, in a folder of the test's own.
    temp_folder dir;
    std::filesystem::create_directories(dir.path() / "examples");
    std::filesystem::create_directories(dir.path() / "build");  // where the README's plot goes
    std::filesystem::copy_file(std::string(SUMERR_SOURCE_DIR) + "/examples/harmonic-8.dat",
                               dir.path() / "examples" / "harmonic-8.dat");
    child_setup setup;
    setup.args = command;
    setup.args[0] = SUMERR_COMPARE_BINARY;
    if (program_on_path("gnuplot").empty()) {
        // Without gnuplot only the table can be checked: the same command without its plot.
        std::vector<std::string> without_plot;
        for (std::size_t i = 0; i < setup.args.size(); ++i) {
            if (setup.args[i] == "--plot") {
                ++i;
            } else {
                without_plot.push_back(setup.args[i]);
            }
        }
        setup.args = without_plot;
    }
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.timeout_seconds = 120;
    const child_result r = run_child(setup);
    EXPECT_EQ(r.out, s.table);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// A section's commands run in order in `dir` (each must succeed); the
// last one's table must be the README's.
void expect_section_prints_its_table(const readme_section& s, const temp_folder& dir) {
    ASSERT_FALSE(s.commands.empty());
    ASSERT_FALSE(s.table.empty());
    child_result r;
    for (const std::vector<std::string>& command : s.commands) {
        ASSERT_EQ(command.at(0), "build/sumerr-compare");
        child_setup setup;
        setup.args = command;
        setup.args[0] = SUMERR_COMPARE_BINARY;
        setup.directory = dir.path().string();
        setup.env = {sanitizer_env()};
        setup.timeout_seconds = 120;
        r = run_child(setup);
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
    EXPECT_EQ(r.out, s.table);
}

// The probabilistic bounds' example: a list generated, then compared; the
// table of the last command is the README's.
TEST(ReadmeSection, ProbabilisticBoundsExamplePrintsTheTableShown) {
    const readme_section s = section_of_readme("checked commands: tests/compare/readme_section_test.cc");
    ASSERT_EQ(s.commands.size(), 2u);
    temp_folder dir;
    std::filesystem::create_directories(dir.path() / "build");
    expect_section_prints_its_table(s, dir);
}

// The rounding modes' example: the harmonic series in bfloat16 rounded
// stochastically at the default seed prints the table shown.
TEST(ReadmeSection, RoundingExamplePrintsTheTableShown) {
    const readme_section s = section_of_readme("checked rounding command: tests/compare/readme_section_test.cc");
    ASSERT_EQ(s.commands.size(), 1u);
    temp_folder dir;
    std::filesystem::create_directories(dir.path() / "examples");
    std::filesystem::copy_file(std::string(SUMERR_SOURCE_DIR) + "/examples/harmonic.dat",
                               dir.path() / "examples" / "harmonic.dat");
    expect_section_prints_its_table(s, dir);
}

// numpy's float32 sum of 10^6 values against the exact sum: a list
// generated, then compared with the orders asked for.
TEST(ReadmeSection, NumpyExamplePrintsTheTableShown) {
    const readme_section s = section_of_readme("checked numpy commands: tests/compare/readme_section_test.cc");
    ASSERT_EQ(s.commands.size(), 2u);
    temp_folder dir;
    std::filesystem::create_directories(dir.path() / "build");
    expect_section_prints_its_table(s, dir);
}

// README's --prefixes example: its lines, run as written by the shell (the
// list made, then the table printed), print the blocks the README shows.
TEST(ReadmeSection, PrefixesExamplePrintsTheBlocksShown) {
    const readme_section s = section_of_readme("checked excerpt: tests/compare/readme_section_test.cc");
    std::string script;
    for (const std::vector<std::string>& words : s.commands) {
        for (const std::string& w : words) script += w + " ";
        script += "\n";
    }
    const std::string& blocks = s.table;
    ASSERT_NE(script.find("build/sumerr-compare "), std::string::npos);
    ASSERT_FALSE(blocks.empty());
    const std::string named = "build/sumerr-compare", binary = SUMERR_COMPARE_BINARY;
    for (std::size_t p = script.find(named + " "); p != std::string::npos; p = script.find(named + " ", p + binary.size()))
        script.replace(p, named.size(), binary);
    temp_folder dir;
    std::filesystem::create_directories(dir.path() / "build");
    child_setup setup;
    setup.args = {"/bin/sh", "-c", script};
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.timeout_seconds = 120;
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(blocks), std::string::npos) << r.out;
}

}  // namespace
