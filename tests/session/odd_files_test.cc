// Files that are not what a data file should be, and names given the Linux
// way, on the built programs in a temporary folder: devices are refused
// before anything is read, the companion never writes the file it reads
// (however that file is named, also when it is standard input), a plot that
// cannot be written is a failure, and `sumerr FILE` runs as the typed name
// does, without prompt, closing message or key wait.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/results_text.h"
#include "support/temp_folder.h"

namespace {

const std::string data_list = "data\n3 F\n1.0E+30 1.0 -1.0E+30\n";
const std::string data_list_after = data_list + list_results_head + written_row(big_small_big_fields);

child_result run_sumerr(const temp_folder& dir, const std::vector<std::string>& arguments, const std::string& typed) {
    child_setup setup = sumerr_setup(dir.path().string(), typed, arguments);
    setup.timeout_seconds = 20;
    return run_child(setup);
}

child_result run_compare(const temp_folder& dir, const std::vector<std::string>& arguments, int stdin_fd = -1,
                         std::vector<resource_limit> limits = {}) {
    child_setup setup;
    setup.args = {SUMERR_COMPARE_BINARY};
    setup.args.insert(setup.args.end(), arguments.begin(), arguments.end());
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.stdin_fd = stdin_fd;
    setup.new_session = true;
    setup.limits = std::move(limits);
    setup.timeout_seconds = 20;
    return run_child(setup);
}

TEST(OddFiles, DevicesAreRefusedBeforeAnythingIsRead) {
    // Without the refusal /dev/zero is one endless line: the time limit
    // would end the run, not a report.
    for (const char* device : {"/dev/zero", "/dev/full", "/dev/null", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        temp_folder dir;
        // Typed at the prompt, a name with a slash is quoted.
        std::string quoted = "'";
        quoted.append(device).append("'\n");
        const child_result typed = run_sumerr(dir, {}, quoted);
        EXPECT_FALSE(typed.timed_out);
        EXPECT_EQ(typed.exit_status, 30) << typed.err;
        EXPECT_NE(typed.err.find(std::string("open failure, unit 1, file ") + device), std::string::npos) << typed.err;
        const child_result named = run_sumerr(dir, {device}, "");
        EXPECT_EQ(named.exit_status, 30) << named.err;
        const child_result compared = run_compare(dir, {device});
        EXPECT_FALSE(compared.timed_out);
        EXPECT_EQ(compared.exit_status, 30) << compared.err;
    }
}

TEST(OddFiles, TheFileFormRunsAsTheTypedNameWithoutPromptOrWait) {
    temp_folder dir;
    std::filesystem::create_directory(dir.path() / "sub");
    // A blank and a slash in the name, which the prompt would read as list
    // items: given as the argument, the name is taken as written.
    const std::string name = "sub/my data.dat";
    dir.write(name, data_list + "old results\n");
    dir.write("my", "not this one\n");
    const child_result result = run_sumerr(dir, {name}, "");
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "") << "no prompt, no closing message";
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.read(name), data_list_after);
    EXPECT_EQ(dir.read("my"), "not this one\n");

    // The same data typed at the prompt gives the same file.
    dir.write("typed.dat", data_list + "old results\n");
    const child_result typed = run_sumerr(dir, {}, "typed.dat\n");
    EXPECT_EQ(typed.exit_status, 0);
    EXPECT_EQ(dir.read("typed.dat"), data_list_after);

    // Reports and statuses as for the typed name.
    const child_result missing_named = run_sumerr(dir, {"missing.dat"}, "");
    const child_result missing_typed = run_sumerr(dir, {}, "missing.dat\n");
    EXPECT_EQ(missing_named.exit_status, 29);
    EXPECT_EQ(missing_named.exit_status, missing_typed.exit_status);
    const auto first_line = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    EXPECT_EQ(first_line(missing_named.err), first_line(missing_typed.err));
}

// Given as the argument, a console name is a file's name: the file is read
// and written, standard input (which holds another data list) never read.
// Typed at the prompt, the same name is still the console.
TEST(OddFiles, TheFileFormNameIsAlwaysAFile) {
    const std::string console_data = "console\n1 F\n2.5\n";
    for (const char* name : {"con.dat", "con", "CON", "user", "USER.txt", "err", "Err.", "conin$", "CONOUT$"}) {
        SCOPED_TRACE(name);
        temp_folder dir;
        dir.write(name, data_list + "old results\n");
        const child_result result = run_sumerr(dir, {name}, console_data);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(dir.read(name), data_list_after);
    }
    temp_folder dir;
    const child_result missing = run_sumerr(dir, {"con"}, console_data);
    EXPECT_EQ(missing.exit_status, 29);
    EXPECT_NE(missing.err.find("file not found, unit 1, file " + (dir.path() / "con").string() + "\r"),
              std::string::npos)
        << missing.err;

    dir.write("con.dat", data_list);
    const child_result typed = run_sumerr(dir, {}, "con.dat\n" + console_data);
    EXPECT_EQ(typed.exit_status, 0) << typed.err;
    EXPECT_NE(typed.out.find(single_value_fields + "\r\n"), std::string::npos)
        << typed.out;
    EXPECT_EQ(dir.read("con.dat"), data_list);
}

TEST(OddFiles, TheCompanionNeverWritesTheFileItReadsByAnyName) {
    temp_folder dir;
    dir.write("d.dat", data_list);
    std::filesystem::create_symlink("d.dat", dir.path() / "link.dat");
    std::filesystem::create_symlink("d.dat", dir.path() / "same.svg");
    struct conflict_case {
        std::vector<std::string> arguments;
        bool data_on_standard_input;
    };
    const conflict_case cases[] = {
        {{"CON", "--csv", "d.dat"}, true},
        {{"CONIN$", "--csv", "d.dat"}, true},
        {{"CON", "--csv", "/dev/stdin"}, true},
        {{"d.dat", "--csv", "/dev/stdin"}, true},
        {{"CON", "--plot", "same.svg"}, true},
        {{"d.dat", "--csv", "link.dat"}, false},
        {{"link.dat", "--plot", "same.svg"}, false},
    };
    for (const conflict_case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += " " + a;
        SCOPED_TRACE(shown);
        const int in = c.data_on_standard_input ? open(dir.file("d.dat").c_str(), O_RDONLY) : -1;
        const child_result result = run_compare(dir, c.arguments, in);
        if (in >= 0) close(in);
        EXPECT_EQ(result.exit_status, 2) << result.err;
        EXPECT_NE(result.err.find("is the data file, which is never written"), std::string::npos) << result.err;
        EXPECT_EQ(dir.read("d.dat"), data_list);
    }
}

TEST(OddFiles, APlotThatCannotBeWrittenIsAFailureAndLeavesTheOldFile) {
    if (program_on_path("gnuplot").empty()) GTEST_SKIP() << "gnuplot is not installed";
    temp_folder dir;
    dir.write("d.dat", "arm\n2 F\n");
    const std::string old_plot(100, 'o');
    dir.write("p.svg", old_plot);
    // A file size limit below the picture's size (some 30 kB) and above its
    // data's (the CSV, some 2 kB): the write of the plot fails as on a full
    // disk (EFBIG), and so does nothing else.
    const child_result limited = run_compare(dir, {"d.dat", "--plot", "p.svg"}, -1, {{RLIMIT_FSIZE, 8000}});
    EXPECT_EQ(limited.exit_status, 38) << limited.err;
    EXPECT_NE(limited.err.find("cannot write 'p.svg'"), std::string::npos) << limited.err;
    EXPECT_EQ(dir.read("p.svg"), old_plot) << "the old plot stays whole";
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++left;
    }
    EXPECT_EQ(left, 2u) << "no temporary file left behind";

    // Without the limit the picture replaces the old file whole.
    const child_result drawn = run_compare(dir, {"d.dat", "--plot", "p.svg"});
    EXPECT_EQ(drawn.exit_status, 0) << drawn.err;
    const std::string svg = dir.read("p.svg");
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
