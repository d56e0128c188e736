// sumerr run under an address-space limit by the test program measured_run,
// which reports the run's own peak resident memory.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"

struct measured_child {
    child_result result;
    long peak_memory_kib;
};

// sumerr on `data` (written to data.txt in `dir`, its name typed), its
// address space limited to `limit` bytes.
inline measured_child run_measured(const temp_folder& dir, const std::string& data, const char* limit) {
    dir.write("data.txt", data);
    child_setup setup;
    setup.args = {test_program("measured_run"), dir.file("peak.txt"), limit, SUMERR_BINARY};
    setup.directory = dir.path().string();
    setup.stdin_text = "data.txt\n";
    setup.new_session = true;
    measured_child run{run_child(setup), 0};
    EXPECT_FALSE(run.result.timed_out);
    run.peak_memory_kib = std::atol(dir.read("peak.txt").c_str());
    return run;
}
