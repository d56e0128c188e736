// sumerr-compare started as a child process in a test folder, as the
// companion's end-to-end tests run it: in a session of its own, without a
// terminal, under the sanitizers' settings, and never for more than two minutes.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"

struct compare_child {
    std::string stdin_text;        // what its standard input gives
    int stdout_fd = -1;            // its standard output goes there; -1: captured
    std::vector<std::string> env;  // settings added to its environment
};

inline child_result run_compare(const temp_folder& dir, const std::vector<std::string>& args,
                                const compare_child& child = {}) {
    child_setup setup;
    setup.args = {SUMERR_COMPARE_BINARY};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.env.insert(setup.env.end(), child.env.begin(), child.env.end());
    setup.new_session = true;
    setup.stdin_text = child.stdin_text;
    setup.stdout_fd = child.stdout_fd;
    setup.timeout_seconds = 120;
    child_result result = run_child(setup);
    EXPECT_FALSE(result.timed_out);
    return result;
}

// A wrong command line and the line it must give: status 2, nothing on
// standard output, "sumerr-compare: MESSAGE (sumerr-compare --help shows
// the usage)" on standard error.
struct usage_case {
    std::vector<std::string> args;
    std::string message;
};

inline void expect_usage_errors(const temp_folder& dir, const std::vector<usage_case>& cases) {
    for (const usage_case& u : cases) {
        SCOPED_TRACE(u.message);
        const child_result r = run_compare(dir, u.args);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "sumerr-compare: " + u.message + " (sumerr-compare --help shows the usage)\n");
    }
}

// The same for one wrong command line.
inline void expect_usage_error(const temp_folder& dir, const std::vector<std::string>& args, const std::string& message) {
    expect_usage_errors(dir, {{args, message}});
}

// Every temporary file the companion makes that is in `folder`:
// ".NAME.XXXXXX" beside a target, "sumerr-compare-XXXXXX" in $TMPDIR.
inline std::vector<std::string> companion_temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || name.starts_with("sumerr-compare-")) found.push_back(name);
    }
    return found;
}

// The Python with numpy the peer tests run (the distribution's), or "" with
// `why` saying why there is none.
inline std::string python_with_numpy(std::string& why) {
    const std::string python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0) {
        why = "no " + python + " to run numpy with";
        return "";
    }
    child_setup probe;
    probe.args = {python, "-c", "import numpy"};
    if (run_child(probe).exit_status != 0) {
        why = "python3-numpy is not installed";
        return "";
    }
    return python;
}

// A peer script of tests/compare (`script`, its path below that folder) run
// by `python` as SCRIPT SUMERR_COMPARE FOLDER, FOLDER a new temporary one;
// it prints what it found (its seed too) and exits 0 when all agreed.
inline child_result run_peer_script(const std::string& python, const std::string& script) {
    temp_folder dir;
    child_setup peer;
    peer.args = {python, std::string(SUMERR_SOURCE_DIR) + "/tests/compare/" + script, SUMERR_COMPARE_BINARY,
                 dir.path().string()};
    peer.env = {sanitizer_env()};
    peer.timeout_seconds = 600;
    child_result result = run_child(peer);
    EXPECT_FALSE(result.timed_out);
    return result;
}

// What `script` prints, run with `args` by the distribution's python3 (the
// one with python3-numpy) in `dir`.
inline std::string python_out(const temp_folder& dir, const std::string& script, const std::vector<std::string>& args) {
    dir.write("peer.py", script);
    child_setup setup;
    setup.args = {"/usr/bin/python3", dir.file("peer.py")};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.timeout_seconds = 120;
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return r.out;
}
