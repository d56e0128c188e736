// Several running methods fed in one loop over the terms: each method's
// additions form a chain of its own, and in one loop the processor runs the
// chains side by side instead of one after another.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "base/arithmetic.h"
#include "base/evaluation.h"

// The switch `how` handed to an accumulator: set as its `how` where it has
// one (the runs forms), made anew from it where its constructor takes one
// (the wider sum), and nothing otherwise (no shortcut of its own).
template <class A>
void hand_switch(A& a, evaluation how) {
    if constexpr (requires { a.how = how; }) {
        a.how = how;
    } else if constexpr (std::is_constructible_v<A, evaluation>) {
        a = A(how);
    }
}

// The draws `a` takes in a stochastic mode, handed to it where it has any
// (an accumulator that rounds nothing, the magnitudes, has none).
template <class A, class Draws>
void hand_draws(A& a, const Draws& draws) {
    if constexpr (requires { a.draws = draws; }) a.draws = draws;
}

template <class... Accumulators>
struct fused_accumulators {
    std::tuple<Accumulators...> methods;

    // Every method made for `how`: the one place a group hands the switch on.
    // (In place: some runs forms are large, and the stack of a thread that
    // holds a group is not.)
    explicit fused_accumulators(evaluation how = evaluation::shortcuts) {
        std::apply([how](Accumulators&... m) { (hand_switch(m, how), ...); }, methods);
    }

    // Terms first .. first + count - 1 (1-based) of the stream; term 1
    // starts every method.
    template <class V>
    void take(const V* terms, std::int64_t first, std::int64_t count) {
        std::apply([&](Accumulators&... m) {
            std::int64_t j = 0;
            if (first == 1 && count > 0) {
                (m.start(terms[0]), ...);
                j = 1;
            }
            for (; j < count; ++j) (m.add(terms[j], first + j), ...);
        }, methods);
    }

    // One term at a time, where another loop walks the terms: the first,
    // then each later one with its 1-based index.
    template <class V>
    void start(V x) {
        std::apply([&](Accumulators&... m) { (m.start(x), ...); }, methods);
    }
    template <class V>
    void add(V x, std::int64_t i) {
        std::apply([&](Accumulators&... m) { (m.add(x, i), ...); }, methods);
    }

    template <class A>
    A& get() {
        return std::get<A>(methods);
    }
};
