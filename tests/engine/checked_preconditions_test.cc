// The domains the proofs beside the shortcuts need, checked where they begin:
// the series chains' domain as a function, and, in the builds that check
// preconditions (the sanitizer and fuzz builds), the checks themselves,
// which must refuse a call just outside a domain and take one at its edge.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/require.h"
#include "engine/series/series.h"
#include "engine/series/series_chains.h"
#include "engine/series/series_exact.h"
#include "engine/series/series_runs.h"
#include "support/consecutive_runs.h"

namespace {

// Magnitudes in [2^-30, 1], none above the one before, counts 1 to longest_run.
TEST(ChainsDomain, HoldsExactlyWithinItsBounds) {
    const struct {
        const char* name;
        std::vector<std::pair<binary32, std::int32_t>> runs;
        bool in_domain;
    } cases[] = {
        {"no runs", {}, true},
        {"the longest run", {{0.5f, longest_run}}, true},
        {"one term more", {{0.5f, longest_run + 1}}, false},
        {"an empty run", {{0.5f, 0}}, false},
        {"magnitudes 1 and 2^-30", {{1.0f, 3}, {0x1p-30f, 2}}, true},
        {"a magnitude above 1", {{0x1.000002p0f, 1}}, false},
        {"a magnitude below 2^-30", {{0x1.fffffep-31f, 1}}, false},
        {"equal magnitudes", {{0.25f, 5}, {0.25f, 7}}, true},
        {"a magnitude larger than the one before", {{0.25f, 5}, {0x1.000002p-2f, 7}}, false},
        {"a NaN", {{std::numeric_limits<binary32>::quiet_NaN(), 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runs_in_chains_domain(consecutive_runs(runs_begin, c.runs)), c.in_domain);
    }
}

constexpr const char* unchecked = "this build does not check preconditions (the sanitizer and fuzz builds do)";

// A call outside a domain is refused with the condition named; the plain
// path takes any runs, and the shortcuts the longest.
TEST(CheckedPreconditions, RefuseCallsOutsideTheirDomains) {
    if (!preconditions_checked) GTEST_SKIP() << unchecked;
    const term_runs too_long = consecutive_runs(runs_begin, {{0.5f, longest_run + 1}});
    chain_state st;
    st.s = 1.5f;
    st.c = 0x1p-20f;
    try {
        advance_chains(st, too_long, false, evaluation::shortcuts);
        ADD_FAILURE() << "a run of longest_run + 1 terms was taken by the shortcuts";
    } catch (const precondition_failure& f) {
        EXPECT_NE(std::string(f.what()).find("series_chains.cc:"), std::string::npos) << f.what();
        EXPECT_NE(std::string(f.what()).find("runs_in_chains_domain(runs)"), std::string::npos) << f.what();
    }
    EXPECT_NO_THROW(advance_chains(st, too_long, false, evaluation::term_by_term));
    EXPECT_NO_THROW(advance_chains(st, consecutive_runs(runs_begin, {{0x1p-20f, longest_run}}), false, evaluation::shortcuts));

    term_runs runs;
    EXPECT_THROW(fill_runs(0, 10, runs), precondition_failure);
    EXPECT_THROW(fill_runs(max_series_index - 5, max_series_index + 1, runs), precondition_failure);
    EXPECT_NO_THROW(fill_runs(max_series_index - 5, max_series_index, runs));
    EXPECT_THROW(exact_series_sum(5, 4, false), precondition_failure);
    EXPECT_THROW(exact_series_sum(1, max_series_index + 1, true), precondition_failure);
    EXPECT_THROW(last_index_of(0.5f), precondition_failure);
    EXPECT_THROW(sum_series_decade(0, false, nullptr), precondition_failure);
}

}  // namespace
