// The edges of binary32's runs forms, Kahan's sum's and SumK's: the states
// and runs at every edge of their arguments, for the harness that holds
// every runs form against its term loop (runs_forms_test.cc) and for the
// tests of what each shortcut takes (kahan_runs_test.cc, sum_k3_runs_test.cc).
#pragma once

#include <cstdint>
#include <limits>

#include "base/arithmetic.h"
#include "engine/series/series_chain_limits.h"
#include "engine/series/series_runs.h"
#include "support/consecutive_runs.h"

namespace binary32_run_edges {
inline const binary32 inf = std::numeric_limits<binary32>::infinity();
inline const binary32 nan = std::numeric_limits<binary32>::quiet_NaN();
// SumK's u and r where its chains move inside their frames.
inline const binary32 u = 2.5f, r = 0x1.3p-12f;

struct kahan_case {
    const char* name;
    binary32 s, c, x;
    std::int64_t count;
};

// The same case with every sign turned (rounding to nearest is symmetric):
// the mirrored ends of both frames.
inline kahan_case negated(const kahan_case& t) { return {t.name, -t.s, -t.c, -t.x, t.count}; }

// s = 1 (a power of two: u = 2^-23 above, 2^-24 below) stays while
// -2^-24 <= c' <= 2^-25, both ends included (its significand is even);
// 1 + 2^-23 (odd) stays while -2^-24 < c' < 2^-24. Each case puts a landing
// on or beside one of those ends within its first steps, or c at an end of
// its frame, or a step halfway in c's frame.
inline const kahan_case kahan_edges[] = {
    {"c lands on -u/2, s even: stays, then moves", 1.0f, -0x1p-24f + 5 * 0x1p-30f, 0x1p-30f, 9},
    {"c lands on -u/2, s odd: moves there", 1.0f + 0x1p-23f, -0x1p-24f + 5 * 0x1p-30f, 0x1p-30f, 9},
    {"c lands on w/2 below a power of two: stays, then moves", 1.0f, 0x1p-25f - 5 * 0x1p-31f, -0x1p-31f, 9},
    {"c lands beside w/2 below a power of two", 1.0f, 0x1p-25f - 5 * 0x1p-31f - 0x1p-40f, -0x1p-31f, 9},
    {"c's landings pass u/2 between two", 3.0f, -0x1p-23f + 0x1p-40f, 0x1p-29f + 0x1p-41f, 40},
    {"c starts beyond where s stays", 1.0f, -0x1p-23f, 0x1p-30f, 5},
    {"c walks to its frame's bottom and below", 1.0f, 0x1p-30f + 3 * 0x1p-53f, 0x1.6p-53f, 6},
    {"c walks from below its frame's top into the next binade", 1.0f, -0x1p-29f + 3 * 0x1p-53f, 0x1.6p-53f, 6},
    {"c walks through zero", 1.0f, 3 * 0x1p-30f, 0x1p-30f, 8},
    {"c halfway each step, from an even C", 0x1.8p17f, 0x1.8p-8f, 0x1.8p-31f, 50},
    {"c halfway each step, from an odd C", 0x1.8p17f, 0x1.800002p-8f, 0x1.8p-31f, 50},
    {"c halfway each step, rounding toward its start", 0x1.8p17f, 0x1.8p-8f, 0x1.4p-30f, 50},
    {"c halfway at its frame's bottom", 0x1.8p17f, 0x1.000008p-8f, 0x1.8p-31f, 8},
    {"c halfway at its frame's top", 0x1.8p17f, -0x1.fffff8p-8f, 0x1.8p-31f, 8},
    {"c halfway, its step 0: it stays", 0x1.8p17f, 0x1.000004p-8f, 0x1p-32f, 50},
    {"x below half of c's spacing: nothing moves", 1.0f, 0x1p-26f, 0x1p-51f, 1000},
    {"x beyond ulp(s): s moves every step", 1.0f, 0x1p-26f, 0x1p-20f, 20},
    {"x beyond 2^22 spacings of c", 1.0f, 0x1p-40f, 0x1p-30f, 20},
    {"c two binades below s", 1.0f, 0x1p-22f, 0x1p-30f, 100},
    {"c one binade below s", 1.0f, 0x1p-23f, 0x1p-30f, 20},
    {"c large beside s", 1.0f, 0.5f, 0x1p-30f, 20},
    {"s near the top of the range", 0x1p100f, 0x1p70f, 0x1p66f, 100},
    {"s beyond the range", 0x1p110f, 0x1p80f, 0x1p76f, 100},
    {"c near the bottom of the range", 0x1p-80f, 0x1p-105f, 0x1p-120f, 100},
    {"no terms", 1.0f, 0x1p-26f, 0x1p-30f, 0},
    {"one term", 1.0f, 0x1p-26f, 0x1p-30f, 1},
    {"c zero", 1.0f, 0.0f, 0x1p-30f, 20},
    {"c subnormal", 0x1p-120f, 0x1p-140f, 0x1p-140f, 20},
    {"x subnormal", 0x1p-100f, 0x1p-110f, 0x1p-140f, 20},
    {"x zero", 1.0f, 0x1p-26f, 0.0f, 20},
    {"s zero", 0.0f, 0x1p-26f, 0x1p-30f, 20},
    {"s infinite", inf, 0x1p-26f, 0x1p-30f, 20},
    {"c NaN", 1.0f, nan, 0x1p-30f, 20},
    {"x infinite", 1.0f, 0x1p-26f, inf, 20},
    {"x NaN", 1.0f, 0x1p-26f, nan, 20},
};

struct sum_k3_case {
    const char* name;
    binary32 s1, u, r;
    bool alternating;
    term_runs runs;
    bool shortcut;  // whether a shortcut takes some of its terms (the skip, r's walk or the chains)
};

// u and r where the chains move inside their frames, s1 at or beside the
// ties that decide whether the first pass stays; all three staying (or one
// not, by the sign of the terms or a larger magnitude later on); and
// batches outside the shortcut's domain.
inline const sum_k3_case sum_k3_edges[] = {
    {"s1 + m halfway, s1 even: stays", 1.0f, u, r, false, consecutive_runs(3, {{0x1p-24f, 100}, {0x1p-25f, 50}}), true},
    {"s1 + m halfway, s1 odd: moves", 1.0f + 0x1p-23f, u, r, false, consecutive_runs(3, {{0x1p-24f, 100}}), false},
    {"s1 - m halfway below a power of two: stays", 1.0f, u, r, true,
     consecutive_runs(3, {{0x1p-25f, 101}, {0x1p-26f, 7}}), true},
    {"s1 - m beyond halfway below a power of two: moves", 1.0f, u, r, true,
     consecutive_runs(3, {{0x1.000002p-25f, 101}}), false},
    {"s1 - m beyond halfway, the harmonic series never subtracts", 1.0f, u, r, false,
     consecutive_runs(3, {{0x1.000002p-25f, 101}}), true},
    {"a later, smaller magnitude stays too", 15.403683f, u, r, false,
     consecutive_runs(1 << 24, {{0x1p-24f, 3}, {0x1.fffffep-25f, 3}, {0x1.fffffcp-25f, 3}}), true},
    {"magnitudes increasing: beyond the chains, r's walk", 15.403683f, u, r, false,
     consecutive_runs(1 << 24, {{0x1p-25f, 3}, {0x1p-24f, 3}}), true},
    {"magnitudes increasing, the alternating series", 15.403683f, u, r, true,
     consecutive_runs(1 << 24, {{0x1p-25f, 3}, {0x1p-24f, 3}}), false},
    {"a magnitude above 1", 1e30f, u, r, false, consecutive_runs(3, {{2.0f, 5}}), false},
    {"a magnitude below 2^-30: beyond the chains, r's walk", 1.0f, u, r, false, consecutive_runs(3, {{0x1p-31f, 5}}),
     true},
    {"a magnitude below 2^-30, u moving", 1.0f, 0x1p-20f, r, false, consecutive_runs(3, {{0x1p-31f, 5}}), false},
    {"r's walk meets a subnormal magnitude: the term loop from there", 15.403683f, 2.0f, 0x1.3p-12f, false,
     consecutive_runs(1 << 25, {{0x1p-26f, 3}, {0x1p-140f, 2}, {0x1p-141f, 3}}), true},
    {"r's walk would overflow: the term loop", 0x1.fffffcp127f, 0x1.fffffcp127f, 0x1.fffffep127f, false,
     consecutive_runs(3, {{0x1p-20f, 2}, {0x1p103f, 2}}), true},
    {"r negative, its sum +0: not r's walk", 15.403683f, 2.0f, -0x1p-26f, false, consecutive_runs(1 << 25, {{0x1p-26f, 1}}),
     false},
    {"r zero: not r's walk", 15.403683f, 2.0f, 0.0f, false, consecutive_runs(1 << 25, {{0x1p-26f, 3}}), false},
    {"s1 NaN", nan, u, r, false, consecutive_runs(3, {{0x1p-24f, 5}}), false},
    {"s1, u and r all stay: nothing moves", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1p-26f, 3}, {0x1.fffffep-27f, 5}}), true},
    {"r stays above but not below: the alternating series moves it", 15.403683f, 2.0f, 0.5f, true,
     consecutive_runs(1 << 25, {{0x1.000002p-26f, 3}, {0x1p-26f, 5}}), false},
    {"r stays above: the harmonic series leaves it", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1.000002p-26f, 3}, {0x1p-26f, 5}}), true},
    {"s1 and r stay, u moves", 15.403683f, 0x1.3p-12f, 0.5f, false, consecutive_runs(1 << 25, {{0x1p-26f, 3}}), true},
    {"u and r stay, s1 moves below a power of two: the alternating series", 16.0f, 24.0f, 24.0f, true,
     consecutive_runs(1 << 25, {{0x1.000002p-21f, 3}}), false},
    {"the largest magnitude is not the first", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1p-27f, 3}, {0x1p-23f, 5}}), true},
    {"a NaN magnitude after ones that stay", 15.403683f, 2.0f, 0.5f, false,
     consecutive_runs(1 << 25, {{0x1p-27f, 3}, {nan, 5}}), false},
    {"a negative magnitude, not the alternating series: stays above, moves below", 1.0f, 2.0f, 4.0f, false,
     consecutive_runs(3, {{-0x1.000002p-25f, 1}}), false},
    {"a run of the longest length the chains take", 0x1.2468acp+0f, 0x1.5560bp-15f, 0x1.3p-20f, false,
     consecutive_runs(3, {{0x1.52fcp-28f, longest_run}}), true},
    {"a run one term longer than the chains take", 0x1.2468acp+0f, 0x1.5560bp-15f, -0x1.90cea6p-40f, false,
     consecutive_runs(3, {{0x1.52fcp-28f, longest_run + 1}}), false},
    {"a run far longer than the chains take", 0x1.2468acp+0f, 0x1.5560bp-15f, -0x1.90cea6p-40f, false,
     consecutive_runs(3, {{0x1.52fcp-28f, 4095}}), false},
};

}  // namespace binary32_run_edges
