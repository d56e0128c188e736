// The statistics over the trials: the mean exact then rounded once, the
// sample standard deviation good where a textbook formula in binary64
// cancels, and what an infinity or a NaN among the samples gives.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/figures/trial_statistics.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// NaN equals NaN here: "no figure" is a figure the outputs show.
void expect_same(double got, double want, const char* what) {
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what << " " << got;
    } else {
        EXPECT_EQ(got, want) << what;
    }
}

TEST(TrialStatistics, ExactWhereBinary64Arithmetic) {
    struct statistics_case {
        const char* name;
        std::vector<double> x;
        trial_statistics want;
    };
    const statistics_case cases[] = {
        {"small whole numbers", {1, 2, 3, 4}, {2.5, std::sqrt(5.0 / 3.0), 1, 4}},
        {"every sample alike", std::vector<double>(10, 0.1), {0.1, 0, 0.1, 0.1}},
        // A sum in binary64 loses the ones: 1e16 + 1 is 1e16 again. (The
        // standard deviations here are the square roots of the exact
        // variances rounded once, by Python's fractions and decimal.)
        {"a cancelling sum", {1e16, 1, -1e16, 1}, {0.5, 8164965809277260.0, -1e16, 1e16}},
        // The spread 1 beside a mean of 1e8: sum x^2 - n m^2 in binary64
        // leaves nothing of it.
        {"a small spread far from 0", {1e8 + 1, 1e8 + 2, 1e8 + 3}, {1e8 + 2, 1, 1e8 + 1, 1e8 + 3}},
        // 1/3 is no binary64 number: the mean is its nearest.
        {"a mean rounded once", {0, 0, 1}, {1.0 / 3, std::sqrt(1.0 / 3), 0, 1}},
        {"the extremes of binary64", {0x1p-1074, 0x1p-1074}, {0x1p-1074, 0, 0x1p-1074, 0x1p-1074}},
        {"beyond binary64's range in the sum", {0x1.fffffffffffffp1023, 0x1.fffffffffffffp1023},
         {0x1.fffffffffffffp1023, 0, 0x1.fffffffffffffp1023, 0x1.fffffffffffffp1023}},
        {"one sample", {-2.5}, {-2.5, nan, -2.5, -2.5}},
        {"an infinity", {1, inf, 3}, {inf, nan, 1, inf}},
        {"infinities of both signs", {-inf, 0, inf}, {nan, nan, -inf, inf}},
        {"a NaN", {1, nan}, {nan, nan, nan, nan}},
    };
    for (const statistics_case& c : cases) {
        SCOPED_TRACE(c.name);
        const trial_statistics s = statistics_of(c.x);
        expect_same(s.mean, c.want.mean, "mean");
        expect_same(s.sd, c.want.sd, "sd");
        expect_same(s.min, c.want.min, "min");
        expect_same(s.max, c.want.max, "max");
    }
}

// The names the CSV's summary records carry, each with its figure.
TEST(TrialStatistics, NamedStatistics) {
    const trial_statistics s{1, 2, 3, 4};
    std::string names;
    double at = 1;
    for (const statistic which : every_statistic) {
        names += std::string(names.empty() ? "" : ",") + name_of(which);
        EXPECT_EQ(statistic_of(s, which), at++);
    }
    EXPECT_EQ(names, "mean,sd,min,max");
}

}  // namespace
