// What the analysis promises with a stated probability, beside what it
// promises always (error_bounds.h): the probabilistic bounds of Higham and
// Mary ("A new approach to probabilistic rounding error analysis", SIAM J.
// Sci. Comput. 41, 2019). With the relative errors delta_i of the roundings
// taken as independent random variables of mean zero, |delta_i| <= v, a
// product of k factors (1 + delta_i) is 1 + theta with
//   |theta| <= gamma~(k) = exp(lambda sqrt(k) v + k v^2 / (1 - v)) - 1
// with probability at least P(lambda) = 1 - 2 exp(-lambda^2 (1 - v)^2 / 2),
// for any lambda > 0 (their Theorem 2.4). A sum of n terms, each term
// multiplied by such a product, is then within gamma~(k) S of the exact sum
// with probability at least Q(lambda, n) = 1 - n (1 - P(lambda)): one such
// event for each term, at most n (1 - P) of the probability failing.
// Under stochastic rounding (rounding away from the lower neighbour with
// probability equal to the distance from it over the spacing) the errors
// are of mean zero whatever the data, and the same holds with v = 2u in
// place of u, without any assumption (Connolly, Higham and Mary,
// "Stochastic rounding and its probabilistic backward error analysis",
// SIAM J. Sci. Comput. 43, 2021).
//
// lambda is chosen so that Q(lambda, n) is the confidence C asked:
//   2 n exp(-lambda^2 (1 - v)^2 / 2) = 1 - C,
//   lambda = sqrt(2 L) / (1 - v),  L = ln(2n / (1 - C)),
// which exists for every n >= 1 and 0 < C < 1 as long as v < 1 (Q grows to
// 1 with lambda): below that, Q cannot reach C for any lambda, and there is
// no bound.
#pragma once

#include <cstdint>
#include <optional>

#include "compare/figures/error_bounds.h"
#include "compare/formats/arithmetic_policy.h"

// What a policy's probabilistic bounds rest on: the unit v of each
// rounding's relative error in its format and in the wider format (in which
// the "wider" method sums), whether the mode rounds at random, and the
// assumption in words for the table's legend.
struct probabilistic_model {
    int unit_exponent;        // v = 2^unit_exponent: u to nearest, 2u under stochastic rounding
    int wider_unit_exponent;  // v' of the wider format, in the same mode
    bool stochastic;          // the mode rounds at random: its bounds are always shown
    const char* assumption;   // what the bounds rest on, after "with"
};

// The one place that says what each rounding mode's probabilistic bounds
// are; none for a mode whose errors cannot be taken as of mean zero.
std::optional<probabilistic_model> probabilistic_model_of(arithmetic_policy policy);

// The confidence a stochastic mode's bounds are shown at when none is asked.
inline constexpr double stochastic_default_confidence = 0.99;

// The confidence the outputs show the probabilistic bounds at: the one asked
// (--confidence, above 0), else a stochastic mode's default, else 0 (none
// shown: every output as without them).
double shown_confidence(double asked, arithmetic_policy policy);

// lambda with Q(lambda, n) = C for the unit v = 2^unit_exponent, rounded to
// binary64 (for the table, which shows it to 3 digits); NaN where there is
// none (n < 1, v >= 1).
double confidence_lambda(std::int64_t n, double confidence, int unit_exponent);

// gamma~(k) at the lambda of Q(lambda, n) = C, bounded from above: an exact
// ratio no smaller than it and within 2^-79 of it relatively (the proof is
// beside the code). 0 for k <= 0 (no rounding, no error); none where Q
// cannot reach C (v >= 1) or where gamma~(k) is beyond binary128's range
// (above e^11356: k v^2 or lambda sqrt(k) v in the thousands).
error_bound probabilistic_gamma(std::int64_t k, std::int64_t n, double confidence, int unit_exponent);

// Whether a method's deterministic bound is gamma(k) S of a product of k
// rounding factors per term, and so has the probabilistic counterpart
// gamma~(k) S: the ordinary sum in any order (k = n - 1), a summation tree
// (k its depth), and the wider sum (k = n - 1 in the wider format, then one
// rounding to the format, bounded as the deterministic bound bounds it).
// Not the compensated sum (Sum2, Neumaier), SumK or Kahan's: their bounds
// are no such product (the errors of one sum summed again in another, whose
// errors are no independent factors of the terms), and no published
// analysis gives them a probabilistic form; nor the blocked sum, whose
// block sums are summed compensated (its bound is of Sum2's kind); nor the
// reference, whose one
// rounding is bounded with certainty.
//
// The bound of each formula that has one, for the table's legend, written
// for binary32 as the a-priori bounds' lines are; nullptr for the others.
constexpr const char* probabilistic_legend_of(bound_formula formula) {
    switch (formula) {
        case bound_formula::ordinary_any_n: return "gamma~(n-1) S";
        case bound_formula::tree: return "gamma~(d) S";
        case bound_formula::wider: return "max(u |s|, 2^-150) + (1 + u) gamma~'(n-1) S, gamma~' with u'";
        case bound_formula::sum2:
        case bound_formula::kahan_first_order:
        case bound_formula::sum_k3:
        case bound_formula::blocked:
        case bound_formula::one_rounding: return nullptr;
    }
    return nullptr;
}

constexpr bool has_probabilistic_bound(bound_formula formula) { return probabilistic_legend_of(formula) != nullptr; }

// The probabilistic bound of `formula` at confidence C, bounded from above:
//   ordinary  gamma~(n - 1) S
//   tree      gamma~(depth) S
//   wider     max(u |s|, 2^h) + (1 + u) gamma~'(n - 1) S, gamma~' with v'
// (u and 2^h the mode's deterministic ones from `f`: the final rounding is
// bounded with certainty). None for a formula without one.
error_bound probabilistic_bound_by(bound_formula formula, const bound_operands& x, double confidence,
                                   const probabilistic_model& model, bound_format f);
