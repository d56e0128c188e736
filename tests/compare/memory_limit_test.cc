// Both programs under an address-space limit too small for the work: every
// allocation the system refuses ends with report 41 and its status, never
// with an exception out of the program (status 134 and the C++ runtime's
// own line) or a signal.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

// Standard error past the companion's notes on the data file, which come
// before a report (one says the file was not checked where the system
// refused its mapping too).
std::string after_notes(const std::string& err) {
    std::size_t at = 0;
    while (err.compare(at, 22, "sumerr-compare: note: ") == 0) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return err.substr(at);
}

TEST(MemoryLimit, RefusedAllocationsAreReport41) {
    if (address_sanitizer_build || thread_sanitizer_build) {
        GTEST_SKIP() << "the sanitizers' shadow memory does not fit these address spaces";
    }
    if (emulated_build) GTEST_SKIP() << "the emulator keeps the address-space limit to itself";
    constexpr int n = 2000000;
    std::string values;
    values.reserve(static_cast<std::size_t>(n) * 11);
    for (int i = 0; i < n; ++i) values += std::to_string(i % 1000) + ".125\n";
    temp_folder dir;
    dir.write("list.dat", "list\n" + std::to_string(n) + " F\n" + values);
    dir.write("values.txt", values);
    struct run_case {
        const char* name;
        std::vector<std::string> args;
    };
    const run_case cases[] = {
        {"sumerr", {SUMERR_BINARY, "list.dat"}},
        {"sumerr-compare on the data file", {SUMERR_COMPARE_BINARY, "list.dat"}},
        {"sumerr-compare --values", {SUMERR_COMPARE_BINARY, "--values", "values.txt"}},
    };
    for (const unsigned long long mib : {20ull, 30ull, 40ull}) {
        for (const run_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(mib) + " MiB");
            child_setup setup = sumerr_setup(dir.path().string(), "");
            setup.args = c.args;
            setup.limits = {{RLIMIT_AS, mib << 20}};
            const child_result r = run_child(setup);
            EXPECT_EQ(r.signal, 0) << r.err;
            if (r.exit_status != 0) {
                EXPECT_EQ(r.exit_status, 41) << r.err;
                EXPECT_EQ(after_notes(r.err).rfind("kavlib: severe (41): insufficient virtual memory\r\r\n", 0), 0u)
                    << r.err;
            }
        }
    }
}

}  // namespace
