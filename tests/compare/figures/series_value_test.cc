// The series' own partial sums against their values worked out elsewhere:
// H_n and A_n = H_n - H_floor(n/2) as exact fractions (Python's fractions)
// up to 10^5 terms, and summed in 50-digit decimal arithmetic for 10^6 and
// 10^7; written here to 40 digits. Both sides of the switch from direct
// summation to the asymptotic expansion (10^4) are among them.

#include <cstdint>

#include <gtest/gtest.h>

#include "compare/figures/series_value.h"
#include "compare/output/number_text.h"
#include "support/binary128_library.h"

namespace {

binary128 magnitude(binary128 v) { return v < 0 ? -v : v; }

struct partial_sum_case {
    std::int64_t n;
    const char* harmonic;
    const char* alternating;
};

const partial_sum_case cases[] = {
    {1, "1", "1"},
    {2, "1.5", "0.5"},
    {3, "1.833333333333333333333333333333333333333", "0.8333333333333333333333333333333333333333"},
    {10, "2.928968253968253968253968253968253968254", "0.6456349206349206349206349206349206349206"},
    {100, "5.187377517639620260805117675658253157909", "0.6881721793101952032446458826934840659384"},
    {1000, "7.485470860550344912656518204333900176522", "0.6926474305598203096672310589659264817019"},
    {9999, "9.787506036044382264178477904851605334859", "0.6931971830599452969172323714581659430763"},
    {10000, "9.787606036044382264178477904851605334859", "0.6930971830599452969172323714581659430763"},
    {10001, "9.787706026045382164188476904951595335859", "0.6931971730609451969272313715581559440762"},
    {20001, "10.48077821472945256656477251459181307237", "0.6931721786850703023862946097402077375110"},
    {100000, "12.09014612986342794736321936350421950079", "0.6931421805849453094159821214584265680754"},
    {1000000, "14.39272672286572363138112749318858767664", "0.6931466805601953094172319964581765683255"},
    {10000000, "16.69531136585985181539911893954045188425", "0.6931471305599478094172321214456765680755"},
};

TEST(SeriesValue, PartialSumsToTheirDigits) {
    for (const partial_sum_case& c : cases) {
        SCOPED_TRACE(c.n);
        const binary128 h = library_binary128(c.harmonic);
        const binary128 a = library_binary128(c.alternating);
        // 1e-30 relative: 25 shown digits with room to spare.
        EXPECT_LE(magnitude(harmonic_partial_sum(c.n) - h), 1e-30Q * h) << exact_text(harmonic_partial_sum(c.n), 36);
        EXPECT_LE(magnitude(alternating_partial_sum(c.n) - a), 1e-30Q * a) << exact_text(alternating_partial_sum(c.n), 36);
    }
    EXPECT_EQ(harmonic_partial_sum(0), 0);
}

}  // namespace
