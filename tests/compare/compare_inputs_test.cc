// sumerr-compare's other inputs as a program: --generate writes a new list
// sumerr reads, never over a file; --values reads plain lists of numbers;
// its first lines, tables and columns, streams and devices, and NumPy array
// files numpy writes; hazard notes fire on a table of data files and stay
// quiet on clean ones; --csv - and --methods.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"

namespace {

// Runs sumerr itself on a file in dir. It gets no argument: the name goes in as one typed line on
// standard input, relative to the working directory, so the newline is what completes the answer.
// A timeout is a non-fatal failure, so the caller still gets a result to inspect.
child_result run_sumerr(const temp_folder& dir, const std::string& name) {
    child_setup setup;
    setup.args = {SUMERR_BINARY};
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.new_session = true;
    setup.stdin_text = name + "\n";
    setup.timeout_seconds = 120;
    child_result result = run_child(setup);
    EXPECT_FALSE(result.timed_out);
    return result;
}

// The condition number the table prints for a data list.
std::string condition_in(const std::string& table) {
    // Takes the first block that carries the phrase, so for a table with several rows this is the
    // first row's number. A caller that hands the result to std::stod gets an exception when the
    // phrase is absent, which the test framework reports as a failure.
    const std::size_t at = table.find("condition number ");
    if (at == std::string::npos) return "";
    // The phrase with its trailing blank is 17 characters long, so start is the first character of
    // the number: "condition number 2e+30" gives "2e+30".
    const std::size_t start = at + 17;
    return table.substr(start, table.find('\n', start) - start);
}

// Follows one generated list through its whole use: written, read by the companion, generated
// again from the same seed, and last read by sumerr. The order matters, since the count of files
// must come before again.dat exists, and sumerr's run changes ill.dat.
TEST(CompareGenerate, WritesAListSumerrReads) {
    temp_folder dir;
    const child_result made = run_compare(dir, {"--generate", "1000", "--condition", "1e16", "--seed", "9", "ill.dat"});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    EXPECT_NE(made.out.find("wrote ill.dat: 1000 values"), std::string::npos) << made.out;
    // Kept as a copy, because the comparison with again.dat needs the bytes as first generated,
    // whatever happens to the file later.
    const std::string bytes = dir.read("ill.dat");
    EXPECT_EQ(bytes.rfind("Ill-conditioned sum", 0), 0u);
    // The line breaks on both sides make this a whole line, so a count such as 11000 could not
    // match.
    EXPECT_NE(bytes.find("\n1000 F\n"), std::string::npos);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    // The companion reads it as a data list, with no hazard, and finds the
    // condition number asked for within a factor of 10.
    const child_result compared = run_compare(dir, {"ill.dat"});
    ASSERT_EQ(compared.exit_status, 0) << compared.err;
    EXPECT_EQ(compared.err, "");
    // The condition number asked for is 1e16; the list generated only comes near it, so the two
    // limits below are 1e16 divided and multiplied by 10.
    const double condition = std::stod(condition_in(compared.out));
    EXPECT_GE(condition, 1e15);
    EXPECT_LE(condition, 1e17);
    // The same seed gives the same file.
    ASSERT_EQ(run_compare(dir, {"--seed=9", "--condition=1e16", "--generate=1000", "again.dat"}).exit_status, 0);
    // The second run also gives its options in another order and in the --name=value form, so
    // equal bytes show that neither spelling nor order affects the list.
    EXPECT_EQ(dir.read("again.dat"), bytes);
    // sumerr reads it as any data list.
    const child_result sumerr = run_sumerr(dir, "ill.dat");
    EXPECT_EQ(sumerr.exit_status, 0) << sumerr.err;
    // sumerr adds its results to the data file itself, so its heading is looked for in ill.dat and
    // not on standard output.
    EXPECT_NE(dir.read("ill.dat").find("SUMA_exacta"), std::string::npos);
}

// Both names are already taken, one by a file and one by a symbolic link whose target does not
// exist. The count and the condition are valid, so status 2 can only come from the name.
TEST(CompareGenerate, NeverReplacesAFile) {
    temp_folder dir;
    dir.write("taken.dat", "mine\n");
    chmod(dir.file("taken.dat").c_str(), 0640);
    // A plain existence test that follows links would find nothing here, and an open that follows
    // them would create the target. The check on "nowhere" below catches that.
    symlink("nowhere", dir.file("dangling").c_str());
    for (const char* name : {"taken.dat", "dangling"}) {
        const child_result r = run_compare(dir, {"--generate", "10", "--condition", "100", name});
        EXPECT_EQ(r.exit_status, 2) << name;
        EXPECT_NE(r.err.find("never replaces"), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.read("taken.dat"), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    // A folder that cannot be written: status 38, nothing left.
    const child_result r = run_compare(dir, {"--generate", "10", "--condition", "100", "no/such/folder.dat"});
    // The command line is in order here and the write is what fails, hence 38 and not the 2 of a
    // refused command.
    EXPECT_EQ(r.exit_status, 38) << r.err;
}

TEST(CompareGenerate, CommandLine) {
    temp_folder dir;
    // Each row breaks one rule and keeps the rest valid, so a status of 2 points at that rule. The
    // rows that name an output all name new.dat, which lets one check after the loop cover them
    // together.
    const std::vector<std::vector<std::string>> wrong = {
        {"--generate", "10", "new.dat"},                                      // no --condition
        {"--condition", "100", "new.dat"},                                    // no --generate
        {"--generate", "10", "--condition", "100"},                           // no file
        {"--generate", "0", "--condition", "100", "new.dat"},                 // no values
        {"--generate", "10", "--condition", "0.5", "new.dat"},                // below 1
        {"--generate", "10", "--condition", "1e39", "new.dat"},               // beyond 1e38
        {"--generate", "10", "--condition", "100", "--seed", "-1", "new.dat"},
        {"--generate", "10", "--condition", "100", "--csv", "a.csv", "new.dat"},
    };
    for (const auto& args : wrong) {
        const child_result r = run_compare(dir, args);
        EXPECT_EQ(r.exit_status, 2) << args[0] << " " << args[1] << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.dat")));
}

// The large values cancel exactly, so 1e30 + 1 - 1e30 + 0.5 must come out as 1.5; a value lost,
// doubled or split would change the sum or the count. The cases vary separators, line ends,
// comments, a header line and a last line without a line break.
TEST(CompareValues, PlainListsOfNumbers) {
    temp_folder dir;
    // The same four values, 1e30 1 -1e30 0.5, written as scripts write them.
    struct list_case {
        const char* name;
        const char* text;
    } cases[] = {
        {"column", "1e30\n1\n-1e30\n0.5\n"},
        {"header and comments", "# made by a script\nvalue\n1e30 # big\n1\n\n-1e30\n0.5\n"},
        {"commas and tabs", "x,y\n1e30,1\n-1e30\t0.5\r\n"},
        {"spreadsheet", "\"a\" b\n1.0E+30, 1, -1.0E+30, 0.5"},
    };
    for (const list_case& c : cases) {
        dir.write("v.txt", c.text);
        const child_result r = run_compare(dir, {"--values", "v.txt"});
        ASSERT_EQ(r.exit_status, 0) << c.name << ": " << r.err;
        // The comma after 1.5 is part of the match, so a longer number that merely begins with 1.5
        // does not pass.
        EXPECT_NE(r.out.find("4 values: exact sum 1.5,"), std::string::npos) << c.name << "\n" << r.out;
    }
    // Standard input.
    compare_child piped;
    piped.stdin_text = "1e30 1 -1e30 0.5\n";
    const child_result r = run_compare(dir, {"--values", "-"}, piped);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("4 values: exact sum 1.5,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(data file standard input)"), std::string::npos);
    // Rounded to binary32 as sumerr rounds a data value: 0.1 is 0.100000001.
    dir.write("tenth.txt", "0.1\n");
    // The digits tell the formats apart: 0.1 kept in binary64 would show as
    // 0.1000000000000000055..., while its binary32 neighbour is 0.100000001490116119384765625, of
    // which the table shows 25 digits.
    EXPECT_NE(run_compare(dir, {"--values", "tenth.txt"}).out.find("exact sum 0.1000000014901161193847656"), std::string::npos);
}

TEST(CompareValues, ErrorsNameTheLineAndTheText) {
    temp_folder dir;
    struct error_case {
        const char* text;
        int status;
        const char* message;
    } cases[] = {
        {"1\n2\nthree\n", 59, "v.txt line 3: 'three' is not a number"},
        {"value\n1\n2,x\n", 59, "v.txt line 3: 'x' is not a number"},
        {"1 2\nname\n", 59, "v.txt line 2: 'name' is not a number"},  // a header only comes first
        {"1\n1e39\n", 64, "v.txt line 2: '1e39' is beyond the range of binary32"},
    };
    for (const error_case& c : cases) {
        dir.write("v.txt", c.text);
        const child_result r = run_compare(dir, {"--values", "v.txt"});
        EXPECT_EQ(r.exit_status, c.status) << c.text;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A bad value late in the list still leaves standard output empty: no part of a table is
        // printed before the whole list has been read.
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(run_compare(dir, {"--values", "missing.txt"}).exit_status, 29);
    // Never with a data file, and never an output over the list read.
    dir.write("v.txt", "1 2\n");
    // data.dat does not exist, yet the status is 2 and not the 29 of a missing file: the
    // combination is refused before any file is opened.
    EXPECT_EQ(run_compare(dir, {"--values", "v.txt", "data.dat"}).exit_status, 2);
    EXPECT_EQ(run_compare(dir, {"--values", "v.txt", "--csv", "v.txt"}).exit_status, 2);
    EXPECT_EQ(dir.read("v.txt"), "1 2\n");
}

// Whole standard error, byte for byte: the notes, then the line that ends
// the run, or nothing.
TEST(CompareValues, FirstLinesTablesAndNoNumbers) {
    temp_folder dir;
    // A run may give notes and still succeed. The decimal comma case shows why its note matters:
    // "2,25 3,5" is read as 2, 25, 3 and 5, so the sum is 35 where the writer of the list may have
    // meant 5.75.
    struct values_case {
        const char* name;
        // A std::string and not a C string, because one case holds NUL bytes and is built with an
        // explicit length of 5, and another is over two megabytes long.
        std::string text;
        std::vector<std::string> options;
        int status;
        std::string err;
        // Empty for a run that must stop before summing; the loop then requires an empty standard
        // output.
        const char* block;  // the first line of the table's block, for a run that sums
    } cases[] = {
        {"digit first", "1O\n2\n3\n", {}, 59, "sumerr-compare: v.txt line 1: '1O' is not a number\n", ""},
        {"two points", "1.2.3\n", {}, 59, "sumerr-compare: v.txt line 1: '1.2.3' is not a number\n", ""},
        {"hexadecimal", "0x1p-3\n", {}, 59, "sumerr-compare: v.txt line 1: '0x1p-3' is not a number\n", ""},
        {"NUL bytes", std::string("\0\0\n1\n", 5), {}, 59, "sumerr-compare: v.txt line 1: '\\x00\\x00' is not a number\n", ""},
        {"a header", "value\n1\n2\n", {}, 0, "sumerr-compare: note: v.txt line 1: 'value' is a header: skipped\n",
         "2 values: exact sum 3,"},
        {"byte-order mark", "\xEF\xBB\xBF" "1\n2\n", {}, 0, "", "2 values: exact sum 3,"},
        {"quoted", "\"1.5\";\"2.5\"\n", {"--column", "1"}, 0, "", "1 value: exact sum 1.5,"},
        {"table", "t,value\n1,2.5\n2,3.5\n", {}, 2,
         "sumerr-compare: note: v.txt line 1: 't,value' is a header: skipped\n"
         "sumerr-compare: v.txt is a table: every line has 2 columns separated by commas, named by its header (line "
         "1): 't', 'value'; pick one with --column K (K from 1 to 2) or --column NAME\n",
         ""},
        {"column by name", "t,value\n1,2.5\n2,3.5\n", {"--column", "value"}, 0,
         "sumerr-compare: note: v.txt line 1: 't,value' is a header: skipped\n", "2 values: exact sum 6,"},
        {"column by number", "1\t1e30\n2\t1\n3\t-1e30\n", {"--column=2"}, 0, "", "3 values: exact sum 1,"},
        {"no such column", "t,value\n1,2.5\n", {"--column", "v"}, 2,
         "sumerr-compare: note: v.txt line 1: 't,value' is a header: skipped\n"
         "sumerr-compare: v.txt has no column named 'v' (its header names 't', 'value')\n",
         ""},
        {"decimal comma", "2,25 3,5\n", {}, 0,
         "sumerr-compare: note: v.txt line 1: '2,25' is two values: a comma separates values; write the decimal "
         "point\n",
         "4 values: exact sum 35,"},
        {"empty", "", {}, 24, "sumerr-compare: v.txt holds no numbers: nothing to compare\n", ""},
        {"header alone", "x y\n# nothing else\n", {}, 24,
         "sumerr-compare: note: v.txt line 1: 'x y' is a header: skipped\n"
         "sumerr-compare: v.txt holds no numbers: nothing to compare\n",
         ""},
        {"a field that does not print", "1\n\x1b[31mred\n", {}, 59,
         "sumerr-compare: v.txt line 2: '\\x1B[31mred' is not a number\n", ""},
        {"a field of two megabytes", "1\n" + std::string(2 << 20, 'x') + "\n", {}, 59,
         "sumerr-compare: v.txt line 2: '" + std::string(40, 'x') + "...' is not a number\n", ""},
    };
    for (const values_case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("v.txt", c.text);
        std::vector<std::string> args = {"--values", "v.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const child_result r = run_compare(dir, args);
        EXPECT_EQ(r.exit_status, c.status);
        // Equality, not a search, so an extra note, a missing one or a different order fails too.
        // For the field of 2097152 bytes it also holds the message to the first 40 characters and
        // "...".
        EXPECT_EQ(r.err, c.err);
        if (*c.block == '\0') {
            EXPECT_EQ(r.out, "");
        } else {
            // The line break in front ties the text to the start of a line, so "2 values" is not
            // found inside "12 values".
            EXPECT_NE(r.out.find("\n" + std::string(c.block)), std::string::npos) << r.out;
        }
    }
    // /dev/null is a character device as well, but it ends at once, so it is read and found empty,
    // unlike the endless devices that StreamsAndDevices expects to be refused.
    EXPECT_EQ(run_compare(dir, {"--values", "/dev/null"}).err,
              "sumerr-compare: /dev/null holds no numbers: nothing to compare\n");
    // --column belongs to --values and counts from 1.
    dir.write("d.dat", "list\n1 F\n1\n");
    // The first list is spelled out as a vector because the type of the braced range is deduced
    // from it; the others are then converted to it. In order: --column with a data file, 0, a
    // negative number, given twice, and with a sweep.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--column", "1", "d.dat"},
                                                   {"--values", "v.txt", "--column", "0"},
                                                   {"--values", "v.txt", "--column", "-2"},
                                                   {"--values", "v.txt", "--column", "1", "--column", "x"},
                                                   {"--condition-sweep", "1", "--column", "1"}}) {
        const child_result r = run_compare(dir, wrong);
        EXPECT_EQ(r.exit_status, 2) << wrong[1];
        EXPECT_NE(r.err.find("--column"), std::string::npos) << r.err;
    }
}

// Names that are no regular file are read as streams to their end; a device
// that never ends is refused before anything is read. A file and a pipe of
// the same bytes give the same results.
TEST(CompareValues, StreamsAndDevices) {
    temp_folder dir;
    const std::string text = "# a list\nvalue\n1e30 1\n-1e30 0.5\n";
    dir.write("v.txt", text);
    // The reference for the streams below. It is taken as CSV on standard output so that the runs
    // can be compared byte for byte.
    const child_result from_file = run_compare(dir, {"--values", "v.txt", "--csv", "-"});
    ASSERT_EQ(from_file.exit_status, 0) << from_file.err;
    compare_child piped;
    piped.stdin_text = text;
    for (const char* name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(name);
        const child_result r = run_compare(dir, {"--values", name, "--csv", "-"}, piped);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out, from_file.out);
        // "-" is reported in words, while /dev/stdin keeps the name it was given by, though both
        // read the same pipe.
        const std::string shown = std::string(name) == "-" ? "standard input" : name;
        EXPECT_EQ(r.err, "sumerr-compare: note: " + shown + " line 2: 'value' is a header: skipped\n");
    }

    // A FIFO: the open waits for its writer, as every reader of one does.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The writer needs its own thread: run_compare returns only when the child has ended, and the
    // child's open waits until someone opens the other end.
    std::thread writer([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int fd = -1;
        // The deadline ends the loop if the child stops before it opens the FIFO. A blocking open
        // in its place would then wait forever, and so would the join below.
        while (fd < 0 && std::chrono::steady_clock::now() < until) {
            fd = open(dir.file("fifo").c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO until the reader comes
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0) return;
        const std::string bytes = "1e30 1\n-1e30 0.5\n";
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // The reader sees the end of the list only once the write end is closed; left open, the
        // child would go on waiting for more bytes.
        close(fd);
    });
    const child_result fifo = run_compare(dir, {"--values", "fifo"});
    // Joined before any check on the result. A fatal check placed earlier could return from the
    // test with the thread still joinable, and its destructor would then end the whole test
    // program.
    writer.join();
    EXPECT_EQ(fifo.exit_status, 0) << fifo.err;
    EXPECT_NE(fifo.out.find("\n4 values: exact sum 1.5,"), std::string::npos) << fifo.out;

    // <(cmd), a pipe named /dev/fd/N.
    child_setup shell;
    // The argument after the script becomes $0, which passes the program's path without quoting it
    // into the script. exec puts the program in the shell's place, so the status seen is its own.
    // bash is named because <( ) is not part of the plain POSIX shell.
    shell.args = {"/bin/bash", "-c", "exec \"$0\" --values <(printf '1 2\\n3\\n')", SUMERR_COMPARE_BINARY};
    shell.directory = dir.path().string();
    shell.env = {sanitizer_env()};
    shell.new_session = true;
    shell.timeout_seconds = 120;
    const child_result substituted = run_child(shell);
    EXPECT_EQ(substituted.exit_status, 0) << substituted.err;
    EXPECT_NE(substituted.out.find("\n3 values: exact sum 6,"), std::string::npos) << substituted.out;

    // The shared end of the message; what comes before it differs, a device's path or the words
    // "standard input".
    const std::string endless =
        ": a character device, whose bytes never end (as /dev/zero's and /dev/urandom's do): give a file, a pipe or "
        "standard input\n";
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        const child_result r = run_compare(dir, {"--values", device});
        EXPECT_EQ(r.exit_status, 30);
        EXPECT_EQ(r.err, "sumerr-compare: cannot read " + std::string(device) + endless);
    }
    child_setup zeros;
    zeros.args = {SUMERR_COMPARE_BINARY, "--values", "-"};
    zeros.directory = dir.path().string();
    zeros.env = {sanitizer_env()};
    zeros.new_session = true;
    // Here the device itself is the child's standard input, with no pipe between, so the refusal
    // has to come from the kind of the open descriptor and not from a name. The descriptor stays
    // the test's own to close once the child has ended.
    zeros.stdin_fd = open("/dev/zero", O_RDONLY);
    ASSERT_GE(zeros.stdin_fd, 0);
    const child_result from_zeros = run_child(zeros);
    close(zeros.stdin_fd);
    EXPECT_EQ(from_zeros.exit_status, 30);
    EXPECT_EQ(from_zeros.err, "sumerr-compare: cannot read standard input" + endless);
    // Zeros through a pipe cannot be told by their kind: the first line of
    // them ends the run at once, its bytes shown escaped.
    shell.args = {"/bin/bash", "-c", "head -c 100000000 /dev/zero | exec \"$0\" --values -", SUMERR_COMPARE_BINARY};
    const child_result piped_zeros = run_child(shell);
    // The status of a pipeline is that of its last command, here sumerr-compare, so it does not
    // matter how head ends when its reader stops early.
    EXPECT_EQ(piped_zeros.exit_status, 59);
    std::string forty;
    // The limit of 40 counts bytes of the field, not characters shown: each zero byte appears as
    // the four characters \x00, so the quoted text is 160 characters long before the dots.
    for (int i = 0; i < 40; ++i) forty += "\\x00";
    EXPECT_EQ(piped_zeros.err, "sumerr-compare: standard input line 1: '" + forty + "...' is not a number\n");
    EXPECT_EQ(run_compare(dir, {"--values", "."}).err, "sumerr-compare: cannot read .: Is a directory\n");
}

// Arrays numpy writes, checked against exact fractions by a script
// (tests/compare/input/npy_peer.py); a file named .npy that is none.
TEST(CompareValues, NumpyArrayFiles) {
    temp_folder dir;
    // As a plain list this text would be valid, two values with sum 3. The failure shows that a
    // name ending in .npy selects the array reader and that there is no falling back to text.
    dir.write("text.npy", "1\n2\n");
    const child_result wrong = run_compare(dir, {"--values", "text.npy"});
    EXPECT_EQ(wrong.exit_status, 59);
    EXPECT_EQ(wrong.err,
              "sumerr-compare: text.npy is no NumPy array file: it begins with '1\\n2\\n', not with the magic string "
              "'\\x93NUMPY' of one\n");
    std::string why;
    const std::string python = python_with_numpy(why);
    // The skip comes after the check above, which needs no Python, so that part runs on machines
    // without numpy too.
    if (python.empty()) GTEST_SKIP() << why;
    const child_result r = run_peer_script(python, "input/npy_peer.py");
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

TEST(CompareHazards, ANoteForEachHazard) {
    temp_folder dir;
    // A hazard is no error: each case must end with status 0 and print its table, whether or not a
    // note is due. The clean cases stand close to the hazards: a slash apart from the numbers
    // stays quiet while 1/3 does not, and omitted values between commas stay quiet while 1,5 does
    // not.
    struct hazard_case {
        const char* name;
        const char* text;
        const char* note;  // "" for a clean file
    } cases[] = {
        {"after the flag", "Data\n3 F 1 2 3\n1 2 3\n", "line 2: '1 2 3' after the count and the trace flag is skipped"},
        {"decimal comma", "Data\n2 F\n1,5 2\n", "line 3: '1,5' is two values for sumerr"},
        {"fraction", "Data\n2 F\n1/3 1\n", "line 3: '1/3': the slash ends the list"},
        {"more values", "Data\n2 F\n1 2\n3 4\n", "line 4: the file holds 4 values, more than the count 2"},
        {"series words", "Harmonic series\n2 F\n1 2\n", "line 1: the title 'Harmonic series' reads like a series"},
        {"mixed case", "aRMonic\n2 F\n1 2\n", "line 1: the title 'aRMonic' reads like a series"},
        {"leading blank", " Armonic\n2 F\n1 2\n", "line 1: the title begins with a blank; sumerr reads a data list, not "
                                              "the harmonic series"},
        {"byte-order mark", "\xEF\xBB\xBF" "Alternating\n2 F\n1 2\n",
         "line 1: a UTF-8 byte-order mark stands before the title; sumerr reads a data list, not the alternating"},
        {"clean list", "Data list\n3 F\n1 2\n3\n", ""},
        {"clean with notes below", "Data list\n2,F\n1,,\n", ""},
        {"clean repeat and slash", "Data list\n4 F\n2*0.5 3 /\n", ""},
        {"clean series", "Armonic series\n3 F\n", ""},
        {"clean earlier results", "Data list\n1 F\n1\n\n\n   SUMA_EF       Corectie\n\n   1.000000  0.0\n", ""},
    };
    for (const hazard_case& c : cases) {
        dir.write("d.dat", c.text);
        const child_result r = run_compare(dir, {"d.dat"});
        EXPECT_EQ(r.exit_status, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find("sumerr-compare: "), std::string::npos) << c.name;  // the table all the same
        if (*c.note == '\0') {
            EXPECT_EQ(r.err, "") << c.name;
        } else {
            // Only the beginning of the note is compared, from the file name through the line and
            // the text at fault; the advice after it is left free.
            EXPECT_NE(r.err.find("sumerr-compare: note: d.dat " + std::string(c.note)), std::string::npos)
                << c.name << ": " << r.err;
        }
        // The companion must leave the data file as it was, notes or not, whereas sumerr writes
        // its results into it.
        EXPECT_EQ(dir.read("d.dat"), c.text) << c.name;
    }
}

// A list long enough to be read on two threads, whose values' text the notes
// skip: the notes after it name the same lines as for a short list.
TEST(CompareHazards, NotesAfterALongList) {
    temp_folder dir;
    const int lines = 10000;  // 8 values a line: 80000 values on lines 3 to 10002
    std::string text = "Data list\n79990 F\n";
    for (int i = 0; i < lines; ++i) text += "1.25 -2 3e-1 4 5 6 7 8\n";
    text += "1/3\n";
    dir.write("d.dat", text);
    const child_result r = run_compare(dir, {"d.dat"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err,
              "sumerr-compare: note: d.dat line 10003: '1/3': the slash ends the list for sumerr, which reads the "
              "number before it and takes every value not given as 0; write the quotient as a decimal number\n"
              "sumerr-compare: note: d.dat line 10001: the file holds 80001 values, more than the count 79990: sumerr "
              "reads the first 79990, up to line 10001; the rest is never read, and its results replace every line "
              "after line 10001\n");
}

TEST(CompareOutputs, CsvOnStandardOutputAndChosenMethods) {
    temp_folder dir;
    dir.write("d.dat", "Data list\n3 F\n1e30 1 -1e30\n");
    const child_result csv = run_compare(dir, {"--csv", "-", "d.dat"});
    ASSERT_EQ(csv.exit_status, 0) << csv.err;
    // The header must be the very first bytes, so a table printed ahead of the CSV would fail.
    EXPECT_EQ(csv.out.rfind("series,", 0), 0u) << csv.out;  // the CSV alone
    // "-" means standard output here and must not be taken as the name of a file to create.
    EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
    const child_result some = run_compare(dir, {"--methods", "kahan,ordinary", "d.dat"});
    ASSERT_EQ(some.exit_status, 0) << some.err;
    EXPECT_NE(some.out.find("  Kahan "), std::string::npos);
    EXPECT_NE(some.out.find("  ordinary (SUMA_obisnuita) "), std::string::npos);
    // The indent and the padding are part of the match, so the word used elsewhere in the output
    // does not count as a row of the method.
    EXPECT_EQ(some.out.find("  pairwise          "), std::string::npos);  // its method line
    EXPECT_EQ(some.out.find("  exact, rounded"), std::string::npos);
    // An unknown key among good ones, an empty list, an empty key after a comma, and a capital
    // letter: keys are matched exactly, and one bad key refuses the whole command.
    for (const char* wrong : {"kahan,nope", "", "kahan,", "Kahan"}) {
        EXPECT_EQ(run_compare(dir, {"--methods", wrong, "d.dat"}).exit_status, 2) << wrong;
    }
}

}  // namespace
