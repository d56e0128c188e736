// Every method the comparison shows, described once: its names, how a row
// sums it, its bound and the bound's CSV column, its line in the table's
// legend and its look in the plots. The table, the CSV, the plots, the
// condition sweep and --methods are made from this table, in its order (the
// CSV keeps its own column order: compare/output/csv.cc); each method's
// algorithm is compare/rows/method_algorithms.h.
//
// Adding a method: its name in compare/methods/method.h, its algorithm, its
// descriptor here (the checks below hold the name and the descriptor
// together), its place on binary32's row paths (each names the methods it
// sums and is checked to name every one) and its test. A method summed only
// when --methods names it (`when_asked`) has its place in the pass of such
// methods instead (compare/rows/order_sums.h), and its columns at the end of
// the CSV.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "compare/figures/error_bounds.h"
#include "compare/methods/method.h"
#include "compare/formats/number_format.h"
#include "compare/rows/method_depths.h"

// How a row comes by a method's value.
enum class summed_by {
    stream,     // its algorithm follows the terms one by one (algorithm_of<M>::in<F>)
    tree,       // the pairwise tree, whose shape the count of terms fixes
    exact_sum,  // rounded from the exact sum
};

// A method's look: a colour, a dash pattern and a point type, each its own
// (no two methods share any of the three), so that a line stays
// recognisable where it runs under another for a while and in print
// without colour.
struct method_look {
    const char* colour;  // told apart also by most colour-blind readers (Okabe and Ito)
    const char* dash;    // a gnuplot dash type
    int point;           // a gnuplot point type
};

struct method_descriptor {
    method id;
    const char* key;    // for CSV headers, plot data and --methods: lower case, no blanks
    const char* label;  // for people, in binary32
    // Outside binary32 the label names the wider format the method sums in:
    // "wider (binary32), rounded" (binary64 is binary32's wider format).
    bool label_names_wider_format;
    summed_by how;
    // Whether its algorithm can take a run of equal terms at once (the
    // binary32 series hands runs from 2^24 on); false: it needs every term.
    bool takes_runs;
    // Whether sumerr forms it too: binary32's rows take it from sumerr's
    // engine, bit for bit as sumerr shows it.
    bool sumerr_forms;
    bound_formula bound;
    const char* bound_column;  // its bound's CSV column; nullptr: none (the reference's is 0.5)
    // Its bound in the table's legend, written for binary32 (the table puts
    // in another format's numbers); nullptr where another method's line says
    // it. A line break in it goes on at the legend's indent.
    const char* legend;
    bool legend_on_previous_line;  // after the previous method's, on its line
    method_look look;
    // Summed and shown only when --methods names it (or all): not one of the
    // eight every run shows, so that a run without --methods stays as it was.
    bool when_asked = false;
    // For a tree bound: the depths of its tree for n terms (method_depths.h).
    depths_of depths = nullptr;
};

// Solid for the plain sum, then dashes that differ in rhythm (long, short,
// dotted, with one or two dots) rather than only in length; point types of
// different shapes, filled and open.
inline constexpr std::array method_table = std::to_array<method_descriptor>({
    {method::ordinary, "ordinary", "ordinary (SUMA_obisnuita)", false, summed_by::stream, true, true,
     bound_formula::ordinary_any_n, "ordinary_bound_any_n_ulps",
     "ordinary (n-1) u S, for every n (gamma(n-1) S in the CSV)", false,
     {"#D55E00", "1", 5}},  // solid, filled square
    {method::compensated, "compensated", "compensated (SUMA_EF)", false, summed_by::stream, true, true,
     bound_formula::sum2, "compensated_bound_ulps",
     "compensated and Neumaier, one algorithm (Sum2): u |s| + gamma(n-1)^2 S, while n u < 1", false,
     {"#0072B2", "(16,6)", 7}},  // long dashes, filled circle
    {method::kahan, "kahan", "Kahan", false, summed_by::stream, true, false,
     bound_formula::kahan_first_order, "kahan_bound_first_order_ulps",
     "Kahan ~2 u S, its first-order term only", false,
     {"#009E73", "(2,4)", 9}},  // dotted, filled triangle
    {method::neumaier, "neumaier", "Neumaier (Kahan-Babuska)", false, summed_by::stream, true, false,
     bound_formula::sum2, "neumaier_bound_ulps", nullptr, false,
     {"#E69F00", "(12,4,2,4)", 4}},  // dash-dot, open square
    {method::pairwise, "pairwise", "pairwise", false, summed_by::tree, false, false,
     bound_formula::tree, "pairwise_bound_ulps",
     "pairwise gamma(d) S, d the depth of its tree", true,
     {"#CC79A7", "(6,4)", 13}, false, pairwise_depths},  // short dashes, filled diamond
    {method::sum_k3, "sumk3", "SumK, K = 3", false, summed_by::stream, true, false,
     bound_formula::sum_k3, "sumk3_bound_ulps",
     "SumK (u + 3 gamma(n-1)^2) |s| + gamma(2n-2)^3 S, while 4 n u <= 1", false,
     {"#56B4E9", "(12,4,2,4,2,4)", 6}},  // dash-dot-dot, open circle
    {method::wider, "binary64", "binary64, rounded", true, summed_by::stream, true, false,
     bound_formula::wider, "binary64_bound_ulps",
     "binary64 max(u |s|, 2^-150) + (1 + u) gamma'(n-1) S, gamma' with u' = 2^-53,\n"
     "2^-150 half the subnormal spacing",
     false, {"#7F7F7F", "(24,4,6,4)", 11}},  // long-short, filled down triangle
    // The orders real software adds in; their colours from Paul Tol's
    // muted scheme, also for colour-blind readers.
    {method::numpy, "numpy", "numpy (np.sum)", false, summed_by::tree, false, false,
     bound_formula::tree, "numpy_bound_ulps",
     "numpy, lanes:K, tree gamma(d) S, d the most roundings on a term's way", false,
     {"#332288", "(8,3)", 1}, true, numpy_depths_in},  // plus
    {method::lanes4, "lanes:4", "lanes, K = 4", false, summed_by::stream, false, false,
     bound_formula::tree, "lanes:4_bound_ulps", nullptr, false,
     {"#117733", "(3,3)", 2}, true, lanes_depths<4>},  // cross
    {method::lanes8, "lanes:8", "lanes, K = 8", false, summed_by::stream, false, false,
     bound_formula::tree, "lanes:8_bound_ulps", nullptr, false,
     {"#44AA99", "(20,4,2,4)", 3}, true, lanes_depths<8>},  // star
    {method::lanes16, "lanes:16", "lanes, K = 16", false, summed_by::stream, false, false,
     bound_formula::tree, "lanes:16_bound_ulps", nullptr, false,
     {"#882255", "(10,3,2,3,2,3)", 8}, true, lanes_depths<16>},  // open triangle
    {method::tree, "tree", "tree (powers of two)", false, summed_by::stream, false, false,
     bound_formula::tree, "tree_bound_ulps", nullptr, false,
     {"#DDCC77", "(2,2)", 10}, true, power_tree_depths},  // open down triangle
    {method::blocked, "blocked", "blocked", false, summed_by::stream, false, false,
     bound_formula::blocked, "blocked_bound_ulps",
     "blocked (FABsum) u |s| + ((1 + u) e + gamma(m-1)^2 (1 + e)) S, e = (B-1) u,\n"
     "m = ceil(n/B) blocks, while m u < 1",
     false, {"#AA4499", "(16,4,4,4)", 14}, true},  // open pentagon
    {method::rounded_exact, "rounded_exact", "exact, rounded (reference)", false, summed_by::exact_sum, true, true,
     bound_formula::one_rounding, nullptr, nullptr, false,
     {"#000000", "(4,8)", 12}},  // sparse dashes, open diamond
});

inline constexpr std::size_t method_count = method_table.size();

constexpr const method_descriptor& descriptor_of(method m) { return method_table[index_of(m)]; }

// `list` names every method exactly once.
template <std::size_t N>
constexpr bool names_every_method_once(const std::array<method, N>& list) {
    if (N != method_count) return false;
    std::array<int, method_count> seen{};
    for (const method m : list) {
        if (index_of(m) >= method_count || seen[index_of(m)]++ != 0) return false;
    }
    return true;
}

// `list` names, each once, exactly the methods whose `property` is true.
template <std::size_t N>
constexpr bool names_exactly_those(const std::array<method, N>& list, bool method_descriptor::*property) {
    std::array<int, method_count> seen{};
    for (const method m : list) {
        if (index_of(m) >= method_count || seen[index_of(m)]++ != 0 || !(method_table[index_of(m)].*property))
            return false;
    }
    for (std::size_t m = 0; m < method_count; ++m) {
        if (method_table[m].*property && seen[m] == 0) return false;
    }
    return true;
}

// Every method of `list` has its `property`.
template <std::size_t N>
constexpr bool all_have(const std::array<method, N>& list, bool method_descriptor::*property) {
    for (const method m : list) {
        if (index_of(m) >= method_count || !(method_table[index_of(m)].*property)) return false;
    }
    return true;
}

// The methods of `a` and of `b` together, in that order.
template <std::size_t A, std::size_t B>
constexpr std::array<method, A + B> joined(const std::array<method, A>& a, const std::array<method, B>& b) {
    std::array<method, A + B> out{};
    for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
    return out;
}

// The methods of `a` that `b` does not name, in a's order.
template <std::size_t A, std::size_t B>
constexpr std::size_t count_without(const std::array<method, A>& a, const std::array<method, B>& b) {
    std::size_t n = 0;
    for (const method m : a) {
        bool named = false;
        for (const method o : b) named = named || o == m;
        n += named ? 0 : 1;
    }
    return n;
}
template <const auto& A, const auto& B>
constexpr std::array<method, count_without(A, B)> without() {
    std::array<method, count_without(A, B)> out{};
    std::size_t i = 0;
    for (const method m : A) {
        bool named = false;
        for (const method o : B) named = named || o == m;
        if (!named) out[i++] = m;
    }
    return out;
}

// The methods every run sums that a row comes by in the way `how`, in the
// table's order (those summed when asked are the pass's of their own).
constexpr std::size_t count_summed_by(summed_by how) {
    std::size_t n = 0;
    for (const method_descriptor& d : method_table) n += d.how == how && !d.when_asked ? 1 : 0;
    return n;
}
template <summed_by How>
constexpr std::array<method, count_summed_by(How)> methods_summed_by() {
    std::array<method, count_summed_by(How)> out{};
    std::size_t i = 0;
    for (const method_descriptor& d : method_table) {
        if (d.how == How && !d.when_asked) out[i++] = d.id;
    }
    return out;
}

// The methods summed only when asked for, in the table's order.
constexpr std::size_t count_when_asked() {
    std::size_t n = 0;
    for (const method_descriptor& d : method_table) n += d.when_asked ? 1 : 0;
    return n;
}
inline constexpr auto methods_when_asked = [] {
    std::array<method, count_when_asked()> out{};
    std::size_t i = 0;
    for (const method_descriptor& d : method_table) {
        if (d.when_asked) out[i++] = d.id;
    }
    return out;
}();

// Which methods a run shows (and sums, for those summed when asked): by
// default every method but those.
using method_set = std::array<bool, method_count>;
constexpr method_set default_methods() {
    method_set shown{};
    for (std::size_t m = 0; m < method_count; ++m) shown[m] = !method_table[m].when_asked;
    return shown;
}

// What a run asks of the methods: which it shows, and their parameters.
struct method_choice {
    method_set shown = default_methods();
    method_parameters parameters;
};

namespace method_table_checks {

constexpr bool same_text(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// Each descriptor in the place of its name, with its names and look filled
// in, no key, label, colour, dash or point type twice, a bound column for
// every method but the reference (whose bound is 0.5 always).
constexpr bool table_is_whole() {
    for (std::size_t i = 0; i < method_count; ++i) {
        const method_descriptor& d = method_table[i];
        if (index_of(d.id) != i || d.key == nullptr || d.label == nullptr || d.look.colour == nullptr ||
            d.look.dash == nullptr)
            return false;
        if ((d.bound_column == nullptr) != (d.how == summed_by::exact_sum)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            const method_descriptor& e = method_table[j];
            if (same_text(d.key, e.key) || same_text(d.label, e.label) || same_text(d.look.colour, e.look.colour) ||
                same_text(d.look.dash, e.look.dash) || d.look.point == e.look.point)
                return false;
        }
    }
    return true;
}

}  // namespace method_table_checks

static_assert(method_table_checks::table_is_whole());
// With each descriptor in its name's place, a name without one shows here:
// the reference is the last name (method.h) and the last descriptor.
static_assert(index_of(method::rounded_exact) + 1 == method_count, "every method has its descriptor");

// Kahan's bound is its first-order term alone.
constexpr bool first_order_bound(method m) { return first_order_only(descriptor_of(m).bound); }

// A method's label in `format`, with its parameters.
inline std::string method_label(std::size_t m, number_format format, const method_parameters& parameters) {
    const method_descriptor& d = method_table[m];
    if (d.label_names_wider_format && format != number_format::fp32)
        return std::string("wider (") + traits_of(format).wider.name + "), rounded";
    if (d.id == method::blocked) return std::string(d.label) + ", B = " + std::to_string(parameters.block);
    return d.label;
}

// The operands of method m's bound: `x` with the depths of m's tree for x.n
// terms in `format`, where it has one.
inline bound_operands operands_of(std::size_t m, bound_operands x, number_format format) {
    if (const depths_of depths = method_table[m].depths) {
        const tree_depths d = depths(x.n, format);
        x.tree_depth = d.own;
        x.wide_tree_depth = d.wide;
    }
    return x;
}
