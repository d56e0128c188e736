// The states of the streamed methods for the tests and the fuzz target of
// the runs forms: each accumulator's state set from up to three values, and
// every field a runs form must leave as its term loop does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "compare/methods/accumulators.h"
#include "compare/shortcuts/stretch_runs.h"
#include "engine/exact_fixed_sum.h"

// The fields of an accumulator a test compares: its state's bits and
// what it notes about itself.
template <class A>
std::vector<std::int64_t> notes_of(const A&) {
    return {};
}
template <class F>
std::vector<std::int64_t> notes_of(const basic_compensated_accumulator<F>& a) {
    return {a.s_changed, a.c_changed};
}
template <class F>
std::vector<std::int64_t> notes_of(const basic_ordinary_tracker<F>& a) {
    return {a.absorbed, a.changed};
}
template <class A>
std::vector<binary64_fixed_sum> sums_of(const A&) {
    return {};
}
template <class F>
std::vector<binary64_fixed_sum> sums_of(const basic_ordinary_tracker<F>& a) {
    return {a.partials.value()};
}
template <class F>
std::vector<binary64_fixed_sum> sums_of(const basic_magnitude_accumulator<F>& a) {
    return {a.sum.value()};
}

// Each accumulator's state from up to three values.
template <class F>
void set_state(basic_ordinary_tracker<F>& a, const std::array<binary32, 3>& v) { a.s = v[0]; }
template <class F>
void set_state(basic_compensated_accumulator<F>& a, const std::array<binary32, 3>& v) { a.s = v[0]; a.c = v[1]; }
template <class F>
void set_state(basic_kahan_accumulator<F>& a, const std::array<binary32, 3>& v) { a.s = v[0]; a.c = v[1]; }
template <class F>
void set_state(basic_neumaier_accumulator<F>& a, const std::array<binary32, 3>& v) { a.s = v[0]; a.c = v[1]; }
template <class F>
void set_state(basic_sum_k3_accumulator<F>& a, const std::array<binary32, 3>& v) {
    a.s1 = v[0];
    a.u = v[1];
    a.r = v[2];
}
template <class F>
void set_state(basic_wider_accumulator<F>& a, const std::array<binary32, 3>& v) {
    a.d.d = static_cast<decltype(a.d.d)>(v[0]);
}
template <class F>
void set_state(basic_magnitude_accumulator<F>&, const std::array<binary32, 3>&) {}
template <class F>
void set_state(basic_priest_accumulator<F>& a, const std::array<binary32, 3>& v) { a.s = v[0]; a.c = v[1]; }
// SumK with K = 5: its first three levels from the values, the fourth and r
// from +0.
template <class F>
struct sum_k5_accumulator : basic_sum_k_accumulator<F> {
    sum_k5_accumulator() : basic_sum_k_accumulator<F>(5) {}
};
template <class F>
void set_state(basic_sum_k_accumulator<F>& a, const std::array<binary32, 3>& v) {
    a.s.fill(0);
    a.r = 0;
    for (std::size_t j = 0; j < v.size(); ++j) a.s[j] = v[j];
}

// The state's bits with every NaN as one: which NaN an operation gives (its
// sign, its payload) IEEE 754 leaves open, and two compiled copies of one
// step may pick their operands' NaNs differently.
template <class A>
auto state_key(const A& a) {
    auto bits = state_bits(a);
    for (auto& b : bits) {
        using B = std::remove_reference_t<decltype(b)>;
        constexpr int fraction_bits = sizeof(B) == 4 ? 23 : 52;
        constexpr B exponent = static_cast<B>(((B{1} << (sizeof(B) * 8 - 1 - fraction_bits)) - 1) << fraction_bits);
        constexpr B magnitude = static_cast<B>(~B{0} >> 1);
        if ((b & magnitude) > exponent) b = static_cast<B>(exponent | (B{1} << (fraction_bits - 1)));
    }
    return bits;
}

template <class A>
std::string text_of(const A& a) {
    std::string t;
    for (const auto b : state_bits(a)) t += " " + std::to_string(b);
    for (const std::int64_t n : notes_of(a)) t += " note " + std::to_string(n);
    return t.empty() ? " (no state)" : t;
}

