// A stop requested from beside the work ends every long path of the
// companion at its next stop point with work_stopped, on every thread of
// it, and a cleared request leaves the same rows as a run that never saw
// one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/stop_request.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/series_comparison.h"
#include "compare/rows/series_decades.h"

namespace {

struct stop_case {
    const char* name;
    std::function<double()> run;  // a figure of the rows it makes
};

std::vector<binary32> some_terms() {
    std::vector<binary32> t(300000);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = 1.0f / static_cast<binary32>(i + 1);
    return t;
}

}  // namespace

TEST(StopRequest, EveryLongPathStopsAndAClearedRequestChangesNothing) {
    const std::vector<binary32> terms = some_terms();
    const std::vector<double> wide(terms.begin(), terms.end());
    const stop_case cases[] = {
        {"binary32 list", [&] { return compare_list(terms.data(), static_cast<std::int32_t>(terms.size())).value[1]; }},
        {"binary16 list", [&] {
             comparison_row row;
             compare_list_in(number_format::fp16, std::vector<double>(wide.begin(), wide.begin() + 1000), row);
             return row.value[2];
         }},
        {"binary64 list", [&] {
             comparison_row row;
             compare_list_in(number_format::fp64, wide.data(), static_cast<std::int64_t>(wide.size()), row);
             return row.value[5];
         }},
        {"binary32 series", [] { return compare_series(5, true).back().value[2]; }},
        {"binary64 series", [] { return compare_series_in(number_format::fp64, 5, false).back().value[4]; }},
        {"bfloat16 series", [] { return compare_series_in(number_format::bf16, 5, false).back().value[4]; }},
        {"binary32 beyond 10^9", [] {
             return static_cast<double>(series_decades(number_format::fp32, 10, false, {}, evaluation::shortcuts)
                                            .back().value[index_of(method::rounded_exact)]);
         }},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        const double plain = c.run();
        request_stop();
        EXPECT_THROW(c.run(), work_stopped);
        clear_stop_request();
        EXPECT_EQ(c.run(), plain);
    }
}
