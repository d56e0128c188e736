// sumerr-compare run in a temporary folder with the given arguments, in a
// session of its own (no terminal), under the sanitizers' settings.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"

// The run's setting, for a caller to add standard input or output to.
inline child_setup compare_setup(const temp_folder& dir, const std::vector<std::string>& args) {
    child_setup setup;
    setup.args = {SUMERR_COMPARE_BINARY};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.directory = dir.path().string();
    setup.env = {sanitizer_env()};
    setup.new_session = true;
    setup.timeout_seconds = 120;
    return setup;
}

inline child_result run_compare(const child_setup& setup) {
    child_result result = run_child(setup);
    EXPECT_FALSE(result.timed_out);
    return result;
}

inline child_result run_compare(const temp_folder& dir, const std::vector<std::string>& args) {
    return run_compare(compare_setup(dir, args));
}
