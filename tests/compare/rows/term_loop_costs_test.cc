// The costs the rows past 10^9 terms note for a method not computed: every
// format has both (a note never says a term loop takes no time), and they
// grow with the count.
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/term_loop_costs.h"

namespace {

TEST(TermLoopCosts, EveryFormatHasItsFigures) {
    std::vector<number_format> formats(std::begin(every_number_format), std::end(every_number_format));
    formats.push_back(number_format::custom);
    for (const number_format f : formats) {
        SCOPED_TRACE(static_cast<int>(f));
        for (const bool orders : {false, true}) {
            const double ten_to_the_ten = term_loop_seconds(f, 10000000000, orders);
            EXPECT_GT(ten_to_the_ten, 1);
            EXPECT_DOUBLE_EQ(term_loop_seconds(f, 100000000000, orders), 10 * ten_to_the_ten);
        }
    }
}

}  // namespace
