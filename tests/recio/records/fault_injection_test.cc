// Every call the programs make on the files they read and write, failed one
// at a time, and every allocation they make, failed one at a time.
//
// Calls: a preloaded library (tests/inject/fault_injection.cc) fails the N-th
// call of one function with an error, an interruption, a short transfer or a
// refused mapping, for every N up to the last call a run without faults
// makes. The files: sumerr's data file; the companion's data file, its file
// of --values (a NumPy array, mapped, or read as a stream when the mapping
// is refused) and its outputs (the CSV; the plot, its temporary beside it
// and its data in $TMPDIR; a generated list), which includes the look-up of
// an output's target right before the rename.
//
// Allocations: another preloaded library (tests/inject/allocation_failure.cc)
// fails the N-th allocation (malloc and the rest; operator new comes through
// malloc) made once the program has installed its handling of failures, for
// every N up to one past the last a run without faults makes.
//
// What every such run must show, sumerr:
//   - status 0 only with everything exactly as a run without faults leaves
//     it: the data file, the console output, nothing on standard error;
//   - a nonzero status exactly when standard error holds a report, and the
//     status is the report's number ("kavlib: severe (N)"): a failed
//     allocation is 41, or the report of the statement it failed in;
//   - the data file is either the original, or the records read followed by
//     the first K whole records of the results (0 <= K <= all): that is,
//     `read` + a prefix of the results that is empty or ends with CR LF.
//     (Result records hold no CR LF inside, so such a prefix ends at a
//     record boundary.) Nothing else: no old notes before new results, no
//     torn record, no line lost from the records read;
//   - an interruption (EINTR), a short transfer or a refused mapping changes
//     nothing: status 0.
// sumerr-compare:
//   - its inputs are never changed;
//   - status 0 only with the same standard output, standard error and
//     output files as without faults;
//   - a nonzero status exactly with a report: "kavlib: severe (N)" and status
//     N for the data file (and a failed allocation), or a line of its own
//     ("sumerr-compare: ...", never a note) with its documented status: 38
//     for an output, 30 for a file of --values that cannot be read; any
//     failed call on an output gives 38;
//   - every output is whole or not there: what stood there before (nothing,
//     for a new list) or the new file; after a failed call on an output, what
//     stood there before;
//   - an interruption, a short transfer or a refused mapping changes nothing.
// Both: no signal (never the C++ runtime's abort, 134), and no temporary
// file left, beside an output or in $TMPDIR.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/npy_file.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"

namespace {

const char* const data_name = "data.dat";
const char* const npy_name = "x.npy";
const char* const csv_name = "out.csv";
const char* const plot_name = "x.png";
const char* const list_name = "new.dat";
const std::string old_csv = "an,earlier,CSV\n";
const std::string old_plot = "an earlier plot\n";

// A gnuplot stand-in, first on PATH: it draws "a picture" of the size of the
// data its script reads, so that data cut short shows. The library is not
// handed on to the programs it starts: their calls are not the companion's.
// (The shell's own calls touch no watched file: it opens only its script.)
const char* const fake_gnuplot =
    "#!/bin/sh\n"
    "unset LD_PRELOAD\n"
    "data=$(sed -n \"s/^plot '\\([^']*\\)'.*/\\1/p\" | head -n 1)\n"
    "printf 'a picture of %s bytes' \"$(cat \"$data\" | wc -c)\"\n";

enum class program { sumerr, compare };

// An output of the companion: its name and what stands there before a run
// (nothing for a new list).
struct output_file {
    const char* name;
    std::optional<std::string> before;
};

struct scenario {
    const char* name;
    program prog;
    std::string read;  // the records a run reads (the input's bytes for the companion)
    std::string cut = "";  // lines after them, which sumerr's results replace
    // The companion's: its arguments; its input, which the library watches
    // as "data" (none for --generate); the texts of the names it watches as
    // "output" ('/' between them); the outputs checked after every run.
    std::vector<std::string> args = {};
    const char* input = data_name;
    std::string watched = "";
    std::vector<output_file> outputs = {};
    // Faults in every run of the scenario, counting run included.
    std::string always = "";
    // The companion's status when its input cannot be read (--values); 0:
    // sumerr's report for the data file.
    int input_status = 0;
    std::string original() const { return read + cut; }
};

// What a run leaves behind.
struct outcome {
    child_result result;
    std::string data;
    std::map<std::string, std::optional<std::string>> outputs;  // by name; nullopt: not there
    std::vector<std::string> leftovers;                        // temporary files found afterwards
    std::map<std::string, int> counts;  // "data.read" -> calls, "allocations" -> allocations, in counting runs
};

// One fault: the n-th call of `function` on `file` ("data" or "output")
// fails with `kind`; or, with `file` "memory", the n-th allocation fails.
struct fault {
    std::string file;
    std::string function;
    int n = 0;
    std::string kind;
    bool allocation() const { return file == "memory"; }
    std::string setting() const {
        return allocation() ? "allocation@" + std::to_string(n)
                            : file + "." + function + "@" + std::to_string(n) + "=" + kind;
    }
    bool changes_nothing() const { return kind == "EINTR" || kind == "short" || function == "mmap"; }
};

// The faults each function is tried with: every call can fail with an I/O
// error and be interrupted; transfers can also come back short, and calls
// that may allocate space can find none. A mapping can be refused for want
// of address space or by a file system that maps nothing.
std::vector<std::string> kinds_for(const std::string& function) {
    if (function == "read") return {"EIO", "EINTR", "short"};
    if (function == "write") return {"EIO", "ENOSPC", "EINTR", "short"};
    if (function == "fsync" || function == "close") return {"EIO", "ENOSPC", "EINTR"};
    if (function == "mmap") return {"ENOMEM", "ENODEV"};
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

// How a run is made: without a library, with the call faults, or with a
// failed allocation (0: none); counting or not.
struct injection {
    enum { none, calls, allocations } library = none;
    std::string faults;
    int allocation = 0;
    bool count = false;
};

outcome run_once(const scenario& s, const injection& how) {
    temp_folder dir;
    if (s.input != nullptr) dir.write(s.input, s.original());
    for (const output_file& o : s.outputs) {
        if (o.before) dir.write(o.name, *o.before);
    }
    std::filesystem::create_directories(dir.path() / "tmp");
    std::filesystem::create_directories(dir.path() / "bin");
    dir.write("bin/gnuplot", fake_gnuplot);
    std::filesystem::permissions(dir.path() / "bin/gnuplot", std::filesystem::perms::owner_all);
    child_setup setup;
    if (s.prog == program::sumerr) {
        setup = sumerr_setup(dir.path().string(), std::string(data_name) + "\n");
    } else {
        setup.args = {SUMERR_COMPARE_BINARY};
        setup.args.insert(setup.args.end(), s.args.begin(), s.args.end());
        setup.directory = dir.path().string();
        setup.new_session = true;
    }
    setup.timeout_seconds = 20;
    // The preloaded library comes before the address sanitizer's runtime,
    // which would otherwise refuse to start.
    setup.env = {sanitizer_env() + ":verify_asan_link_order=0", "PATH=" + dir.file("bin") + ":/usr/bin:/bin",
                 "TMPDIR=" + dir.file("tmp")};
    const std::string faults = s.always.empty() || how.faults.empty() ? s.always + how.faults : s.always + "," + how.faults;
    if (how.library == injection::calls) {
        setup.env.push_back(std::string("LD_PRELOAD=") + SUMERR_FAULT_INJECTION_LIBRARY);
        setup.env.push_back(std::string("SUMERR_FAULT_FILE=") + (s.input != nullptr ? s.input : ""));
        setup.env.push_back("SUMERR_FAULT_OUTPUT=" + s.watched);
        setup.env.push_back("SUMERR_FAULTS=" + faults);
        if (how.count) setup.env.push_back("SUMERR_FAULT_COUNTS=" + dir.file("calls.txt"));
    } else if (how.library == injection::allocations) {
        setup.env.push_back(std::string("LD_PRELOAD=") + SUMERR_ALLOCATION_FAILURE_LIBRARY);
        setup.env.push_back("SUMERR_FAIL_ALLOCATION=" + std::to_string(how.allocation));
        if (how.count) setup.env.push_back("SUMERR_ALLOCATION_COUNT=" + dir.file("calls.txt"));
    }
    outcome o;
    o.result = run_child(setup);
    if (s.input != nullptr) o.data = dir.read(s.input);
    for (const output_file& out : s.outputs) {
        const bool there = std::filesystem::exists(dir.path() / out.name);
        o.outputs[out.name] = there ? std::optional<std::string>(dir.read(out.name)) : std::nullopt;
    }
    o.leftovers = companion_temporaries(dir.path());
    for (const std::string& t : companion_temporaries(dir.path() / "tmp")) o.leftovers.push_back("tmp/" + t);
    if (how.count && how.library == injection::calls) o.counts = parse_counts(dir.read("calls.txt"));
    if (how.count && how.library == injection::allocations)
        o.counts["allocations"] = std::atoi(dir.read("calls.txt").c_str());
    return o;
}

// Runs the faults on two threads (each child in a folder of its own).
std::vector<outcome> run_all(const scenario& s, const std::vector<fault>& faults) {
    std::vector<outcome> outcomes(faults.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < faults.size(); i = next++) {
            const fault& f = faults[i];
            outcomes[i] = run_once(s, f.allocation() ? injection{injection::allocations, "", f.n, false}
                                                     : injection{injection::calls, f.setting(), 0, false});
        }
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

// Whether standard error ends with a failure line of the companion's own
// (not a note).
bool ends_with_companion_line(const std::string& err) {
    if (err.empty() || !err.ends_with("\n")) return false;
    const std::size_t start = err.rfind('\n', err.size() - 2);
    const std::string last = err.substr(start == std::string::npos ? 0 : start + 1);
    return last.starts_with("sumerr-compare: ") && !last.starts_with("sumerr-compare: note: ");
}

std::string first_report_line(const std::string& err) {
    const std::size_t severe = err.find("kavlib: severe (");
    std::size_t at = severe != std::string::npos ? severe : 0;
    // Past the notes, to the companion's own line.
    while (severe == std::string::npos && err.compare(at, 22, "sumerr-compare: note: ") == 0 &&
           err.find('\n', at) != std::string::npos)
        at = err.find('\n', at) + 1;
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

std::string describe_outputs(const scenario& s, const outcome& fault_free, const outcome& o) {
    std::string text;
    for (const output_file& out : s.outputs) {
        const std::optional<std::string>& now = o.outputs.at(out.name);
        std::string what = !now                            ? "none"
                           : now == out.before             ? "the old one"
                           : now == fault_free.outputs.at(out.name) ? "the new one"
                                                           : "torn, " + std::to_string(now->size()) + " bytes";
        text += (text.empty() ? "" : ", ") + std::string(out.name) + ": " + what;
    }
    return text;
}

// The problem with one run, "" when it keeps every rule above.
std::string problem_of(const scenario& s, const outcome& fault_free, const fault& f, const outcome& o) {
    const child_result& r = o.result;
    if (r.timed_out) return "timed out";
    if (r.exit_status < 0) return "ended by signal " + std::to_string(r.signal);
    const int number = report_number(r.err);
    const bool companion = s.prog == program::compare;
    std::vector<std::string> broken;
    const std::string expected_data = companion ? s.original() : fault_free.data;
    if (r.exit_status == 0) {
        if (o.data != expected_data || r.out != fault_free.result.out || r.err != fault_free.result.err ||
            o.outputs != fault_free.outputs)
            broken.push_back("status 0 but not the fault-free run");
    } else if (companion && f.file == "output") {
        if (r.exit_status != 38 || !ends_with_companion_line(r.err)) broken.push_back("not 38 with its line");
    } else if (number != r.exit_status) {
        const bool own_line = companion && ends_with_companion_line(r.err) &&
                              (r.exit_status == 38 || (s.input_status != 0 && r.exit_status == s.input_status));
        if (!own_line) broken.push_back(number < 0 ? "no report" : "report number differs");
    }
    if (f.changes_nothing() && r.exit_status != 0) broken.push_back("not retried");
    if (!companion) {
        const bool original = o.data == s.original();
        const bool read_then_results =
            o.data.starts_with(s.read) && whole_records_of(o.data.substr(s.read.size()), fault_free.data.substr(s.read.size()));
        if (!original && !read_then_results) broken.push_back("file neither original nor records read + whole results");
    } else if (s.input != nullptr && o.data != s.original()) {
        broken.push_back("input changed");
    }
    for (const output_file& out : s.outputs) {
        const std::optional<std::string>& now = o.outputs.at(out.name);
        if (now != out.before && now != fault_free.outputs.at(out.name)) {
            broken.push_back("torn " + std::string(out.name));
        } else if (f.file == "output" && r.exit_status != 0 && now != out.before) {
            broken.push_back("old " + std::string(out.name) + " not kept");
        }
    }
    if (!o.leftovers.empty()) broken.push_back("left " + o.leftovers.front() + " behind");
    if (broken.empty()) return "";
    std::string text;
    for (const std::string& b : broken) text += (text.empty() ? "" : "; ") + b;
    text += " -- status " + std::to_string(r.exit_status);
    text += !companion ? ", data: " + describe_data(s, fault_free.data, o.data) : ", " + describe_outputs(s, fault_free, o);
    if (!r.err.empty()) text += ", stderr: " + first_report_line(r.err);
    return text;
}

// A NumPy array of four binary32 values, a cancellation among them.
std::string four_binary32_values() {
    const std::vector<std::uint32_t> bits = {0x3FC00000u /* 1.5 */, 0x40100000u /* 2.25 */, 0xF1A56E3Cu /* about -1.6e30 */,
                                             0x71A56E3Cu /* about 1.6e30 */};
    return npy_file(dictionary("<f4", "(4,)"), data_of(bits));
}

std::vector<scenario> scenarios() {
    const std::string long_title = "Values under a title longer than one read: " + std::string(9000, '=');
    const std::string list = "Data list with notes\n3 F\n1.0E+30 1.0 -1.0E+30\n";
    const output_file csv{csv_name, old_csv};
    const std::vector<std::string> npy_args = {"--values", npy_name, "--csv", csv_name};
    return {
        // Notes longer than the results: a run that does not cut leaves some of them.
        {.name = "list with notes", .prog = program::sumerr, .read = list,
         .cut = "these notes and any earlier results are replaced by the new results\n" + std::string(400, '-') + "\n"},
        {.name = "traced list", .prog = program::sumerr, .read = "Traced list\n5 T\n1 0.5 0.333333343\n0.25 0.2\n",
         .cut = "old results\n"},
        {.name = "2-decade series", .prog = program::sumerr, .read = "arm\n2 F\n"},
        {.name = "long first line", .prog = program::sumerr, .read = long_title + "\n3 F\n1.0 2.0 3.0\n", .cut = "notes\n"},
        {.name = "companion --csv on a list", .prog = program::compare, .read = list, .cut = "notes\n",
         .args = {data_name, "--csv", csv_name}, .watched = csv_name, .outputs = {csv}},
        {.name = "companion --csv on a long first line", .prog = program::compare,
         .read = long_title + "\n3 F\n1.0 2.0 3.0\n", .cut = "notes\n", .args = {data_name, "--csv", csv_name},
         .watched = csv_name, .outputs = {csv}},
        // The plot's data in $TMPDIR, read by gnuplot, and the picture's
        // temporary beside the plot, renamed over it.
        {.name = "companion --plot on a series", .prog = program::compare, .read = "Armonic\n2 F\n",
         .args = {data_name, "--plot", plot_name}, .watched = std::string(plot_name) + "/sumerr-compare-",
         .outputs = {{plot_name, old_plot}}},
        {.name = "companion --generate", .prog = program::compare, .read = "",
         .args = {"--generate", "20", "--condition", "1e5", "--seed", "7", list_name}, .input = nullptr,
         .watched = std::string(".sumerr-compare-/") + list_name, .outputs = {{list_name, std::nullopt}}},
        {.name = "companion --values x.npy, mapped", .prog = program::compare, .read = four_binary32_values(),
         .args = npy_args, .input = npy_name, .watched = csv_name, .outputs = {csv}, .input_status = 30},
        {.name = "companion --values x.npy, its mapping refused", .prog = program::compare,
         .read = four_binary32_values(), .args = npy_args, .input = npy_name, .watched = csv_name, .outputs = {csv},
         .always = "data.mmap@1=ENOMEM", .input_status = 30},
    };
}

// Each problem, with the scenarios it shows in.
class problem_list {
public:
    void add(const std::string& problem, const std::string& where) {
        ++broken_runs_;
        for (auto& [known, scenarios] : problems_) {
            if (known == problem) {
                scenarios += ", " + where;
                return;
            }
        }
        problems_.emplace_back(problem, where);
    }
    // A failure naming the first problems, if there are any.
    void report(int total_runs) const {
        if (problems_.empty()) return;
        constexpr std::size_t shown = 30;
        std::string text;
        for (std::size_t i = 0; i < std::min(shown, problems_.size()); ++i)
            text += problems_[i].first + " [" + problems_[i].second + "]\n";
        if (problems_.size() > shown) text += "... and " + std::to_string(problems_.size() - shown) + " more\n";
        ADD_FAILURE() << broken_runs_ << " of " << total_runs << " runs with a fault broke a rule, "
                      << problems_.size() << " different ways (the scenarios in brackets):\n" << text;
    }

private:
    std::vector<std::pair<std::string, std::string>> problems_;
    int broken_runs_ = 0;
};

// The run without faults (and without a library) of `s`, checked to agree
// with its counting run: a library alone changes nothing, and neither do
// the scenario's faults in every run (a refused mapping: the stream path
// gives what the mapped path gives).
outcome fault_free_run(const scenario& s, const outcome& counted) {
    const outcome fault_free = run_once(s, {});
    EXPECT_EQ(fault_free.result.exit_status, 0) << fault_free.result.err;
    EXPECT_TRUE(fault_free.data.starts_with(s.read));
    EXPECT_EQ(counted.result.exit_status, 0) << counted.result.err;
    EXPECT_EQ(counted.data, fault_free.data);
    EXPECT_EQ(counted.result.out, fault_free.result.out);
    EXPECT_EQ(counted.result.err, fault_free.result.err);
    EXPECT_EQ(counted.outputs, fault_free.outputs);
    EXPECT_EQ(fault_free.leftovers, std::vector<std::string>{});
    for (const output_file& out : s.outputs) {
        EXPECT_TRUE(fault_free.outputs.at(out.name).has_value() && fault_free.outputs.at(out.name) != out.before)
            << out.name << " is not written";
    }
    return fault_free;
}

TEST(FaultInjection, EveryCallOnTheFilesFailsCleanly) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    problem_list problems;
    std::ostringstream summary;
    int total_runs = 0;
    for (const scenario& s : scenarios()) {
        SCOPED_TRACE(s.name);
        const outcome counted = run_once(s, {injection::calls, "", 0, true});
        const outcome fault_free = fault_free_run(s, counted);
        if (HasFailure()) return;
        const auto calls = [&](const std::string& name) {
            const auto found = counted.counts.find(name);
            return found != counted.counts.end() ? found->second : 0;
        };
        if (s.input != nullptr) {
            ASSERT_GT(calls("data.open"), 0) << "the library saw no call on the input";
        }
        if (!s.outputs.empty()) {
            ASSERT_GT(calls("output.write"), 0) << "the library saw no write on an output";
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
            if (!problem.empty()) problems.add(faults[i].setting() + ": " + problem, s.name);
        }
        total_runs += static_cast<int>(faults.size());
        summary << s.name << ": " << faults.size() << " runs (calls/runs:";
        for (const auto& [name, runs] : runs_by_function) summary << " " << name << " " << calls(name) << "/" << runs;
        summary << ")\n";
    }
    RecordProperty("fault_runs", total_runs);
    std::cout << "[ faults   ] " << total_runs << " runs with one failed call each\n" << summary.str();
    problems.report(total_runs);
}

// The allocations of a run, each failed in a run of its own. A scenario
// with a fault in every run is left out: the call faults' library would
// stand in the allocations' way (it looks its calls up with dlsym, which
// allocates).
TEST(FaultInjection, EveryAllocationFailsCleanly) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    if (address_sanitizer_build || thread_sanitizer_build) {
        GTEST_SKIP() << "the sanitizer's runtime replaces the allocator: memory from the preloaded one would reach "
                        "its free";
    }
    problem_list problems;
    std::ostringstream summary;
    int total_runs = 0;
    for (const scenario& s : scenarios()) {
        if (!s.always.empty()) continue;
        SCOPED_TRACE(s.name);
        const outcome counted = run_once(s, {injection::allocations, "", 0, true});
        const outcome fault_free = fault_free_run(s, counted);
        if (HasFailure()) return;
        const int count = counted.counts.at("allocations");
        ASSERT_GT(count, 0) << "the library counted no allocation";
        // Every allocation while there are a few hundred; beyond, a stride
        // that keeps the runs to about as many again (the first ones, where
        // the program sets itself up, all tried).
        constexpr int every_one_up_to = 500;
        const int stride = std::max(1, (count - every_one_up_to) / every_one_up_to);
        std::vector<fault> faults;
        for (int n = 1; n <= count + 1; n += n < every_one_up_to ? 1 : stride) faults.push_back({"memory", "", n, ""});
        if (faults.back().n != count + 1) faults.push_back({"memory", "", count + 1, ""});
        const std::vector<outcome> outcomes = run_all(s, faults);
        std::map<int, int> by_status;
        for (std::size_t i = 0; i < faults.size(); ++i) {
            ++by_status[outcomes[i].result.exit_status];
            const std::string problem = problem_of(s, fault_free, faults[i], outcomes[i]);
            if (!problem.empty()) problems.add(faults[i].setting() + ": " + problem, s.name);
        }
        total_runs += static_cast<int>(faults.size());
        summary << s.name << ": " << count << " allocations, " << faults.size() << " runs (status/runs:";
        for (const auto& [status, runs] : by_status) summary << " " << status << "/" << runs;
        summary << ")\n";
    }
    RecordProperty("allocation_fault_runs", total_runs);
    std::cout << "[ faults   ] " << total_runs << " runs with one failed allocation each\n" << summary.str();
    problems.report(total_runs);
}

}  // namespace

namespace {

// The last two look-ups of an output's target are the check right before the
// rename (where its name leads now, then whether that is an input): a target
// that cannot be looked at then might be an input, and is not replaced. The
// general rules above would let such a run pass with status 0 and the new
// file; here it must end with 38 and leave the old file.
TEST(FaultInjection, TheCheckAtTheRenameFailsClosed) {
    if (emulated_build) {
        GTEST_SKIP() << "under qemu-user the preloaded library would load into the emulator, not into the program";
    }
    for (const scenario& s : scenarios()) {
        if (s.outputs.empty() || !s.outputs.front().before) continue;  // an output that replaces a file
        SCOPED_TRACE(s.name);
        const std::string target = s.outputs.front().name;
        const int look_ups = run_once(s, {injection::calls, "", 0, true}).counts["output.stat"];
        ASSERT_GE(look_ups, 2);
        for (const int n : {look_ups - 1, look_ups}) {
            SCOPED_TRACE("look-up " + std::to_string(n) + " of " + std::to_string(look_ups));
            const outcome o = run_once(s, {injection::calls, "output.stat@" + std::to_string(n) + "=EIO", 0, false});
            EXPECT_EQ(o.result.exit_status, 38);
            EXPECT_TRUE(o.result.err.ends_with("sumerr-compare: cannot write '" + target + "': Input/output error\n"))
                << o.result.err;
            EXPECT_EQ(o.outputs.at(target), s.outputs.front().before);
            EXPECT_EQ(o.leftovers, std::vector<std::string>{});
        }
    }
}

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
    const outcome fault_free = run_once(s, {});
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
        const outcome o = run_once(s, {injection::calls, c.faults, 0, false});
        EXPECT_EQ(o.result.exit_status, 38) << o.result.err;
        EXPECT_NE(o.result.err.find("No space left on device"), std::string::npos) << o.result.err;
        EXPECT_EQ(report_number(o.result.err), 38);
        EXPECT_EQ(o.data, c.file);
    }
}

}  // namespace
