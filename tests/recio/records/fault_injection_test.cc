// Every call the programs make on the data file (and sumerr-compare on its
// CSV output), failed one at a time: a preloaded library (tests/inject) fails
// the N-th call of one function with an error, an interruption or a short
// transfer, for every N up to the last call a run without faults makes.
//
// What every such run must show, sumerr:
//   - status 0 only with everything exactly as a run without faults leaves
//     it: the data file, the console output, nothing on standard error;
//   - a nonzero status exactly when standard error holds a report, and the
//     status is the report's number ("kavlib: severe (N)");
//   - the data file is either the original, or the records read followed by
//     the first K whole records of the results (0 <= K <= all): that is,
//     `read` + a prefix of the results that is empty or ends with CR LF.
//     (Result records hold no CR LF inside, so such a prefix ends at a
//     record boundary.) Nothing else: no old notes before new results, no
//     torn record, no line lost from the records read;
//   - an interruption (EINTR) or a short transfer changes nothing: status 0.
// sumerr-compare with --csv:
//   - the data file is never changed;
//   - status 0 only with the same table and CSV as without faults;
//   - a nonzero status exactly with a report: "kavlib: severe (N)" and status
//     N for the data file, "sumerr-compare: ..." and status 38 for an output;
//     any failed call on the CSV gives 38;
//   - the CSV is whole or not there at all: the old CSV, none, or the new one;
//   - an interruption or a short transfer changes nothing.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

const char* const data_name = "data.dat";
const char* const csv_name = "out.csv";
const std::string old_csv = "an,earlier,CSV\n";

enum class program { sumerr, compare };

struct scenario {
    const char* name;
    program prog;
    std::string read;  // the records a run reads
    std::string cut;   // lines after them, which sumerr's results replace
    std::string original() const { return read + cut; }
};

// What a run leaves behind.
struct outcome {
    child_result result;
    std::string data;
    bool csv_exists = false;
    std::string csv;
    std::map<std::string, int> counts;  // "data.read" -> calls, in counting runs
};

// One fault: the n-th call of `function` on `file` ("data" or "output")
// fails with `kind`.
struct fault {
    std::string file;
    std::string function;
    int n = 0;
    std::string kind;
    std::string setting() const { return file + "." + function + "@" + std::to_string(n) + "=" + kind; }
    bool changes_nothing() const { return kind == "EINTR" || kind == "short"; }
};

// The faults each function is tried with: every call can fail with an I/O
// error and be interrupted; transfers can also come back short, and calls
// that may allocate space can find none.
std::vector<std::string> kinds_for(const std::string& function) {
    if (function == "read") return {"EIO", "EINTR", "short"};
    if (function == "write") return {"EIO", "ENOSPC", "EINTR", "short"};
    if (function == "fsync" || function == "close") return {"EIO", "ENOSPC", "EINTR"};
    return {"EIO", "EINTR"};
}

std::map<std::string, int> parse_counts(const std::string& text) {
    std::map<std::string, int> counts;
    std::istringstream in(text);
    std::string name;
    int count = 0;
    while (in >> name >> count) counts[name] = count;
    return counts;
}

outcome run_once(const scenario& s, const std::string& faults, bool preload, bool count_calls) {
    temp_folder dir;
    dir.write(data_name, s.original());
    child_setup setup;
    if (s.prog == program::sumerr) {
        setup = sumerr_setup(dir.path().string(), std::string(data_name) + "\n");
    } else {
        dir.write(csv_name, old_csv);
        setup.args = {SUMERR_COMPARE_BINARY, data_name, "--csv", csv_name};
        setup.directory = dir.path().string();
        setup.new_session = true;
    }
    setup.timeout_seconds = 20;
    // The preloaded library comes before the address sanitizer's runtime,
    // which would otherwise refuse to start.
    setup.env = {sanitizer_env() + ":verify_asan_link_order=0"};
    if (preload) {
        setup.env.push_back(std::string("LD_PRELOAD=") + SUMERR_FAULT_INJECTION_LIBRARY);
        setup.env.push_back(std::string("SUMERR_FAULT_FILE=") + data_name);
        setup.env.push_back(std::string("SUMERR_FAULT_OUTPUT=") + csv_name);
        setup.env.push_back("SUMERR_FAULTS=" + faults);
        if (count_calls) setup.env.push_back("SUMERR_FAULT_COUNTS=" + dir.file("calls.txt"));
    }
    outcome o;
    o.result = run_child(setup);
    o.data = dir.read(data_name);
    o.csv_exists = std::filesystem::exists(dir.path() / csv_name);
    if (o.csv_exists) o.csv = dir.read(csv_name);
    if (count_calls) o.counts = parse_counts(dir.read("calls.txt"));
    return o;
}

// Runs the faults on two threads (each child in a folder of its own).
std::vector<outcome> run_all(const scenario& s, const std::vector<fault>& faults) {
    std::vector<outcome> outcomes(faults.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < faults.size(); i = next++) outcomes[i] = run_once(s, faults[i].setting(), true, false);
    };
    std::thread other(work);
    work();
    other.join();
    return outcomes;
}

// The number in "kavlib: severe (N)", or -1 without one.
int report_number(const std::string& err) {
    const std::string mark = "kavlib: severe (";
    const std::size_t at = err.find(mark);
    if (at == std::string::npos) return -1;
    return std::atoi(err.c_str() + at + mark.size());
}

std::string first_report_line(const std::string& err) {
    const std::size_t severe = err.find("kavlib: severe (");
    const std::size_t at = severe != std::string::npos ? severe : 0;
    std::string line = err.substr(at, err.find_first_of("\r\n", at) - at);
    // The folder differs from run to run: the same failure reads the same.
    const std::size_t file = line.find(", file ");
    if (file != std::string::npos) line.erase(file);
    if (line.size() > 90) line = line.substr(0, 87) + "...";
    return line;
}

// A prefix of `results` that ends at a record boundary.
bool whole_records_of(const std::string& part, const std::string& results) {
    return results.starts_with(part) && (part.empty() || part.ends_with("\r\n"));
}

// What a data file holds, in a few words.
std::string describe_data(const scenario& s, const std::string& expected, const std::string& file) {
    const std::string results = expected.substr(s.read.size());
    if (file == expected) return "the expected file";
    if (file == s.original()) return "the original";
    const auto records = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    if (file.starts_with(s.read) && whole_records_of(file.substr(s.read.size()), results))
        return "the records read and " + std::to_string(records(file) - records(s.read)) + " of " +
               std::to_string(records(results)) + " result records";
    if (file.starts_with(s.read) && results.starts_with(file.substr(s.read.size())))
        return "the records read and a torn result record";
    if (file.starts_with(expected))
        return "the expected file and " + std::to_string(file.size() - expected.size()) + " bytes of its old lines";
    if (!s.cut.empty() && file.starts_with(s.original()) && results.starts_with(file.substr(s.original().size())))
        return "the original with results after its old lines";
    std::size_t same = 0;
    while (same < file.size() && same < expected.size() && file[same] == expected[same]) ++same;
    return std::to_string(file.size()) + " bytes, off the expected file from byte " + std::to_string(same);
}

std::string describe_csv(const outcome& o, const std::string& expected) {
    if (!o.csv_exists) return "no CSV";
    if (o.csv == old_csv) return "the old CSV";
    if (o.csv == expected) return "the new CSV";
    return "a torn CSV of " + std::to_string(o.csv.size()) + " bytes";
}

// The problem with one run, "" when it keeps every rule above.
std::string problem_of(const scenario& s, const outcome& fault_free, const fault& f, const outcome& o) {
    const child_result& r = o.result;
    if (r.timed_out) return "timed out";
    if (r.exit_status < 0) return "ended by signal " + std::to_string(r.signal);
    const int number = report_number(r.err);
    std::vector<std::string> broken;
    const std::string expected_data = s.prog == program::sumerr ? fault_free.data : s.original();
    if (r.exit_status == 0) {
        if (o.data != expected_data || r.out != fault_free.result.out || !r.err.empty() ||
            (s.prog == program::compare && o.csv != fault_free.csv))
            broken.push_back("status 0 but not the fault-free run");
    } else if (s.prog == program::compare && f.file == "output") {
        if (r.exit_status != 38 || !r.err.starts_with("sumerr-compare: ")) broken.push_back("not 38 with its line");
    } else if (number != r.exit_status && !(s.prog == program::compare && r.exit_status == 38 &&
                                              r.err.starts_with("sumerr-compare: "))) {
        broken.push_back(number < 0 ? "no report" : "report number differs");
    }
    if (f.changes_nothing() && r.exit_status != 0) broken.push_back("not retried");
    if (s.prog == program::sumerr) {
        const bool original = o.data == s.original();
        const bool read_then_results =
            o.data.starts_with(s.read) && whole_records_of(o.data.substr(s.read.size()), fault_free.data.substr(s.read.size()));
        if (!original && !read_then_results) broken.push_back("file neither original nor records read + whole results");
    } else {
        if (o.data != s.original()) broken.push_back("data file changed");
        if (o.csv_exists && o.csv != old_csv && o.csv != fault_free.csv) {
            broken.push_back("torn CSV");
        } else if (f.file == "output" && r.exit_status != 0 && !(o.csv_exists && o.csv == old_csv)) {
            broken.push_back("old CSV not kept");
        }
    }
    if (broken.empty()) return "";
    std::string text;
    for (const std::string& b : broken) text += (text.empty() ? "" : "; ") + b;
    text += " -- status " + std::to_string(r.exit_status);
    text += s.prog == program::sumerr ? ", data: " + describe_data(s, fault_free.data, o.data)
                                      : ", " + describe_csv(o, fault_free.csv);
    if (!r.err.empty()) text += ", stderr: " + first_report_line(r.err);
    return text;
}

std::vector<scenario> scenarios() {
    const std::string long_title = "Values under a title longer than one read: " + std::string(9000, '=');
    return {
        // Notes longer than the results: a run that does not cut leaves some of them.
        {"list with notes", program::sumerr, "Data list with notes\n3 F\n1.0E+30 1.0 -1.0E+30\n",
         "these notes and any earlier results are replaced by the new results\n" + std::string(400, '-') + "\n"},
        {"traced list", program::sumerr, "Traced list\n5 T\n1 0.5 0.333333343\n0.25 0.2\n", "old results\n"},
        {"2-decade series", program::sumerr, "arm\n2 F\n", ""},
        {"long first line", program::sumerr, long_title + "\n3 F\n1.0 2.0 3.0\n", "notes\n"},
        {"companion --csv on a list", program::compare, "Data list with notes\n3 F\n1.0E+30 1.0 -1.0E+30\n", "notes\n"},
        {"companion --csv on a long first line", program::compare, long_title + "\n3 F\n1.0 2.0 3.0\n", "notes\n"},
    };
}

TEST(FaultInjection, EveryCallOnTheDataFileFailsCleanly) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    // Each problem, with the scenarios it shows in.
    std::vector<std::pair<std::string, std::string>> problems;
    const auto add_problem = [&](const std::string& problem, const std::string& where) {
        for (auto& [known, scenarios] : problems) {
            if (known == problem) {
                scenarios += ", " + where;
                return;
            }
        }
        problems.emplace_back(problem, where);
    };
    int broken_runs = 0;
    std::ostringstream summary;
    int total_runs = 0;
    for (const scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        // Without the library, then with it counting: the library alone changes nothing.
        const outcome fault_free = run_once(s, "", false, false);
        ASSERT_EQ(fault_free.result.exit_status, 0) << fault_free.result.err;
        ASSERT_TRUE(fault_free.data.starts_with(s.read));
        const outcome counted = run_once(s, "", true, true);
        ASSERT_EQ(counted.result.exit_status, 0) << counted.result.err;
        ASSERT_EQ(counted.data, fault_free.data);
        ASSERT_EQ(counted.result.out, fault_free.result.out);
        ASSERT_EQ(counted.csv, fault_free.csv);
        const auto calls = [&](const std::string& name) {
            const auto found = counted.counts.find(name);
            return found != counted.counts.end() ? found->second : 0;
        };
        ASSERT_GT(calls("data.open"), 0) << "the library saw no call on the data file";
        if (s.prog == program::compare) {
            ASSERT_GT(calls("output.write"), 0) << "the library saw no write on the CSV";
        }

        // Every call counted, and one past the last (which must change nothing).
        std::vector<fault> faults;
        for (const auto& [name, count] : counted.counts) {
            const std::size_t dot = name.find('.');
            const std::string file = name.substr(0, dot), function = name.substr(dot + 1);
            for (const std::string& kind : kinds_for(function)) {
                for (int n = 1; n <= count + 1; ++n) faults.push_back({file, function, n, kind});
            }
        }
        const std::vector<outcome> outcomes = run_all(s, faults);
        std::map<std::string, int> runs_by_function;
        for (std::size_t i = 0; i < faults.size(); ++i) {
            ++runs_by_function[faults[i].file + "." + faults[i].function];
            const std::string problem = problem_of(s, fault_free, faults[i], outcomes[i]);
            if (problem.empty()) continue;
            ++broken_runs;
            add_problem(faults[i].setting() + ": " + problem, s.name);
        }
        total_runs += static_cast<int>(faults.size());
        summary << s.name << ": " << faults.size() << " runs (calls/runs:";
        for (const auto& [name, runs] : runs_by_function) summary << " " << name << " " << calls(name) << "/" << runs;
        summary << ")\n";
    }
    RecordProperty("fault_runs", total_runs);
    std::cout << "[ faults   ] " << total_runs << " runs with one failed call each\n" << summary.str();
    if (!problems.empty()) {
        constexpr std::size_t shown = 30;
        std::string text;
        for (std::size_t i = 0; i < std::min(shown, problems.size()); ++i)
            text += problems[i].first + " [" + problems[i].second + "]\n";
        if (problems.size() > shown) text += "... and " + std::to_string(problems.size() - shown) + " more\n";
        ADD_FAILURE() << broken_runs << " of " << total_runs << " runs with a fault broke a rule, "
                      << problems.size() << " different ways (the scenarios in brackets):\n" << text;
    }
}

}  // namespace

namespace {

// A record the system takes only in part, and then the cut-back that would
// take it back fails too. The write's own error is reported (38, "No space
// left on device"), and the file ends in the part of the record the system
// took: the one case in which a data file ends in part of a record. Without
// the second fault the same run leaves whole records only.
TEST(FaultInjection, AFailedCutBackReportsTheWriteAndLeavesThePartTaken) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    const scenario s = scenarios().front();  // the list with notes
    const outcome fault_free = run_once(s, "", false, false);
    ASSERT_EQ(fault_free.result.exit_status, 0);
    std::vector<std::string> records = crlf_lines(fault_free.data.substr(s.read.size()));
    ASSERT_GE(records.size(), 3u);
    // The third record goes out half (a short write), the rest is refused.
    const std::string partial = "data.write@3=short,data.write@4=ENOSPC";
    const std::string whole_two = s.read + records[0] + records[1];
    const std::string part_taken = whole_two + records[2].substr(0, records[2].size() / 2);
    struct cut_back_case {
        const char* what;
        std::string faults;
        std::string file;
    };
    // The cut-back is an lseek back (the third lseek of the run) and an
    // ftruncate there (the second ftruncate).
    const cut_back_case cases[] = {
        {"the cut-back works", partial, whole_two},
        {"its lseek fails", partial + ",data.lseek@3=EIO", part_taken},
        {"its ftruncate fails", partial + ",data.ftruncate@2=EIO", part_taken},
        {"its lseek is interrupted", partial + ",data.lseek@3=EINTR", whole_two},
        {"its ftruncate is interrupted", partial + ",data.ftruncate@2=EINTR", whole_two},
    };
    for (const cut_back_case& c : cases) {
        SCOPED_TRACE(c.what);
        const outcome o = run_once(s, c.faults, true, false);
        EXPECT_EQ(o.result.exit_status, 38) << o.result.err;
        EXPECT_NE(o.result.err.find("No space left on device"), std::string::npos) << o.result.err;
        EXPECT_EQ(report_number(o.result.err), 38);
        EXPECT_EQ(o.data, c.file);
    }
}

}  // namespace
