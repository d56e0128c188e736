// Two roundings of the companion in the modes other than to nearest, against
// the C library and the processor rounding in the same mode (fesetround):
// binary128's running sum (the binary64 format's wider sum: its integer steps
// and its plain additions, against a binary128 loop, whose library additions
// follow the processor's mode), and a decimal read into a format (against
// strtod and strtof, correctly rounded in the current mode; for the 16-bit
// formats, strtod's value rounded again in the same direction, which is one
// rounding). Round to odd and the stochastic modes, which the hardware lacks,
// are held to their definitions from the directed results and to the plain
// path.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/input/decimal_in_format.h"
#include "compare/methods/binary128_running_sum.h"
#include "support/processor_rounding.h"

namespace {


struct directed {
    rounding_mode mode;
    int fe;
};
constexpr directed every_directed[] = {{rounding_mode::toward_zero, FE_TOWARDZERO},
                                       {rounding_mode::upward, FE_UPWARD},
                                       {rounding_mode::downward, FE_DOWNWARD}};

unsigned __int128 bits128(binary128 v) {
    unsigned __int128 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Terms near the running sum, as binary128_running_sum_test makes them: every
// case of the integer steps (carries with their ties, cancellations, the
// window's edges) and those left to the addition.
std::vector<double> terms_near_a_sum(std::uint64_t seed, bool same_sign) {
    std::mt19937_64 rng(seed);
    std::vector<double> terms{1.0};
    double sum = 1.0;
    for (int k = 0; k < 20000; ++k) {
        // (A sum past the largest number, or 0, keeps the exponent of 1.)
        const int e = (sum != 0 && std::isfinite(sum) ? std::ilogb(sum) : 0) + static_cast<int>(rng() % 79) - 75;
        double m = std::ldexp(static_cast<double>(rng() >> 11), -53) + 1.0;
        if (rng() % 4 == 0) m = 1.0 + std::ldexp(static_cast<double>(rng() % 4), -2);
        double t = std::ldexp(m, std::max(e, -1074));
        if (!same_sign && rng() % 2 == 0) t = -t;
        terms.push_back(t);
        sum += t;
    }
    return terms;
}

[[gnu::optimize("rounding-math")]] std::vector<binary128> library_sums(const std::vector<double>& terms, int fe) {
    processor_rounding under(fe);
    std::vector<binary128> sums;
    binary128 s = terms[0];
    sums.push_back(s);
    for (std::size_t k = 1; k < terms.size(); ++k) sums.push_back(s = s + static_cast<binary128>(terms[k]));
    return sums;
}

// Both paths of the sum in Mode over `terms`, each draw keyed alike: the same
// bits after every term, and (where given) the library's.
template <rounding_mode Mode>
void expect_paths_agree(const std::vector<double>& terms, const std::vector<binary128>* library) {
    basic_binary128_running_sum<Mode> steps(evaluation::shortcuts), plain(evaluation::term_by_term);
    std::conditional_t<is_stochastic(Mode), random_draws, no_draws> steps_draws{}, plain_draws{};
    if constexpr (is_stochastic(Mode)) steps_draws = plain_draws = draw_setup{3, 0, 0}.stream("binary64");
    steps.start(terms[0]);
    plain.start(terms[0]);
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (k > 0) {
            steps.add(terms[k], steps_draws);
            plain.add(terms[k], plain_draws);
        }
        ASSERT_EQ(bits128(steps.value()), bits128(plain.value())) << "after term " << k;
        if (library != nullptr) {
            ASSERT_EQ(bits128(plain.value()), bits128((*library)[k])) << "after term " << k;
        }
    }
}

TEST(RoundingModeSums, Binary128SumInEveryMode) {
    for (const bool same_sign : {true, false}) {
        const std::vector<double> terms = terms_near_a_sum(same_sign ? 11 : 12, same_sign);
        std::vector<double> harmonic;
        for (int i = 1; i <= 100000; ++i) harmonic.push_back((i % 3 == 0 ? -1.0 : 1.0) / i);
        for (const std::vector<double>* t : std::vector<const std::vector<double>*>{&terms, &harmonic}) {
            for (const directed d : every_directed) {
                SCOPED_TRACE(name_of(d.mode));
                const std::vector<binary128> library = library_sums(*t, d.fe);
                with_mode(d.mode, [&](auto mode) { expect_paths_agree<decltype(mode)::value>(*t, &library); });
            }
            expect_paths_agree<rounding_mode::to_odd>(*t, nullptr);
            expect_paths_agree<rounding_mode::stochastic>(*t, nullptr);
            expect_paths_agree<rounding_mode::stochastic_equal>(*t, nullptr);
        }
    }
}

// A binary64 value rounded to p bits (its range is the format's) in the
// direction, plainly: the multiple of the spacing below or above.
double directed_narrow(double x, int p, int e_min, rounding_mode mode) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double spacing = std::ldexp(1.0, std::max(std::ilogb(x) - p + 1, e_min - p + 1));
    const double q = x / spacing;
    const bool up_in_magnitude = mode == rounding_mode::upward ? x > 0 : mode == rounding_mode::downward ? x < 0 : false;
    const double m = std::fabs(q);
    return std::copysign((up_in_magnitude ? std::ceil(m) : std::floor(m)) * spacing, x);
}

[[gnu::optimize("rounding-math")]] double strtod_in(const std::string& text, int fe) {
    processor_rounding under(fe);
    return std::strtod(text.c_str(), nullptr);
}
[[gnu::optimize("rounding-math")]] float strtof_in(const std::string& text, int fe) {
    processor_rounding under(fe);
    return std::strtof(text.c_str(), nullptr);
}

struct target {
    const char* name;
    int p, e_min, e_max;
};
constexpr target targets[] = {{"binary16", 11, -14, 15}, {"bfloat16", 8, -126, 127}, {"binary32", 24, -126, 127},
                              {"binary64", 53, -1022, 1023}};

// The library's value of `text` in the target, in the direction.
double library_value(const std::string& text, const target& t, const directed& d) {
    if (t.p == 53) return strtod_in(text, d.fe);
    if (t.p == 24) return static_cast<double>(strtof_in(text, d.fe));
    return directed_narrow(strtod_in(text, d.fe), t.p, t.e_min, d.mode);
}

std::vector<std::string> decimal_texts() {
    std::vector<std::string> texts = {"0.1",   "-0.1",  "1",     "1.5",   "0.3333333333333333333333333333",
                                      "1e-5",  "-2.5e-7", "65504", "65519.999", "3.4028234e38",
                                      "1e-320", "4.9406564584124654e-324", "2.2250738585072014e-308",
                                      "0.1000000000000000055511151231257827021181583404541015625",
                                      "0.10000000000000000555111512312578270211815834045410156249",
                                      "0.10000000000000000555111512312578270211815834045410156251",
                                      "1.00048828125", "1.000488281250000000000001", "1.000488281249999999999999",
                                      "-123456789012345678901234567890", "5.9604644775390625e-8",
                                      "6e-8", "1e-45", "7e-46", "1.17549435e-38", "9.18354962e-41"};
    std::mt19937_64 rng(5);
    for (int k = 0; k < 3000; ++k) {
        char text[64];
        const int digits = 1 + static_cast<int>(rng() % 20);
        std::snprintf(text, sizeof text, "%s%.*e", rng() % 2 == 0 ? "-" : "", digits,
                      std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 100));
        texts.push_back(text);
    }
    return texts;
}

TEST(RoundingModeSums, DecimalsIntoEveryFormatAgainstTheLibrary) {
    const std::vector<std::string> texts = decimal_texts();
    std::uint64_t wrong = 0, cases = 0;
    for (const target& t : targets) {
        for (const std::string& text : texts) {
            double by_mode[3];
            for (std::size_t j = 0; j < 3; ++j) {
                const directed& d = every_directed[j];
                random_draws none{};
                const std::optional<double> got =
                    decimal_in_mode(text, t.p, t.e_min, t.e_max, d.mode, none, evaluation::term_by_term);
                const double want = library_value(text, t, d);
                by_mode[j] = want;
                ++cases;
                // Beyond the range every mode refuses the value (an infinity).
                const double largest = std::ldexp(std::ldexp(1.0, t.p) - 1, t.e_max - t.p + 1);
                if (std::fabs(want) > largest || std::isinf(want)) {
                    wrong += !(got && std::isinf(*got));
                    continue;
                }
                if (!got || std::memcmp(&*got, &want, sizeof want) != 0) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << text << " in " << t.name << " " << name_of(d.mode) << ": " << std::hexfloat
                                      << (got ? *got : 0) << ", not " << want;
                }
            }
            // To odd: the value where exact (toward zero and up agree), else of
            // the two neighbours the one whose last bit is set.
            random_draws none{};
            const std::optional<double> odd =
                decimal_in_mode(text, t.p, t.e_min, t.e_max, rounding_mode::to_odd, none, evaluation::shortcuts);
            const double zero = by_mode[0], away = std::fabs(by_mode[1]) > std::fabs(zero) ? by_mode[1] : by_mode[2];
            if (!odd || std::isinf(*odd) || std::isinf(away)) continue;
            const double spacing = std::ldexp(1.0, std::max(std::ilogb(zero == 0 ? away : zero) - t.p + 1,
                                                            t.e_min - t.p + 1));
            const bool zero_odd = std::fmod(std::fabs(zero) / spacing, 2) == 1;
            const double want = zero == away || zero_odd ? zero : away;
            wrong += *odd != want;
        }
    }
    EXPECT_EQ(wrong, 0u) << "of " << cases;
}

}  // namespace
