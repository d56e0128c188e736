// What a figure does over the trials of a stochastic comparison: its mean,
// its standard deviation, its least and its largest value, each worked out
// from the trials' binary64 figures so that the digits shown are right.
#pragma once

#include <array>
#include <span>

struct trial_statistics {
    double mean;  // the exact mean, rounded once to binary64
    double sd;    // the sample standard deviation (divided by K - 1), see below
    double min;
    double max;
};

// The statistics of the K samples x (K >= 1):
// - mean: sum x_i / K, the sum exact (an integer accumulator of the
//   binary64 values) and the quotient exact, rounded once to nearest;
// - sd: sqrt(sum (x_i - m)^2 / (K - 1)) in binary128, two passes (m the
//   mean in binary128), rounded to binary64 at the end; before that
//   rounding it is within 2^-98 of the true value, relatively (K up to
//   10^4), so it is the true value rounded once but where that lies within
//   2^-98 of halfway between two binary64 numbers (then either of the two);
//   NaN for one sample;
// - min and max: the samples themselves.
// Where a sample is not finite: min and max as IEEE 754 orders them (NaN
// where one is NaN), the mean the one infinity there is (NaN for both signs
// or a NaN), the sd NaN.
trial_statistics statistics_of(std::span<const double> x);

// One of the four, by name: the CSV's summary records and the plot's band.
enum class statistic { mean, sd, min, max };
inline constexpr std::array every_statistic{statistic::mean, statistic::sd, statistic::min, statistic::max};

// "mean", "sd", "min", "max".
const char* name_of(statistic s);

double statistic_of(const trial_statistics& s, statistic which);
