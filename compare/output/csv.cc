#include "compare/output/csv.h"

#include <array>
#include <cmath>
#include <vector>

#include "compare/figures/probabilistic_bounds.h"
#include "compare/output/number_text.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/trials.h"

namespace {

constexpr const char* line_end = "\r\n";

// What a column holds: a figure of the row, or one of a method's.
enum class field {
    series, decade, terms, exact, condition_number, sum_of_magnitudes, ordinary_gamma_bound, correction,
    ordinary_last_change, correction_last_change, pairwise_depth, overflowed, ordinary_running_bound,
    ordinary_absorbed, partial_sum, term_rounding_ulps, term_rounding_relative, format, confidence, rounding, seed,
    trial, random_bits,
    // a method's
    value, ulps, relative, bound, probabilistic_bound,
};

struct column {
    field what;
    method of = method::ordinary;  // for a method's field
    const char* name = nullptr;    // for a row's field
};

constexpr column row_field(field what, const char* name) { return {what, method::ordinary, name}; }
constexpr column bound_of(method m) { return {field::bound, m, nullptr}; }

// The methods' own columns, <key>_value, <key>_ulps and <key>_relative, in
// this order: the order of the methods when the CSV was first written, kept
// whatever order the table shows them in, so that files read alike.
constexpr std::array csv_method_order{method::ordinary, method::compensated, method::kahan,  method::neumaier,
                                      method::pairwise, method::sum_k3,      method::wider, method::rounded_exact};
static_assert(names_every_method_once(joined(csv_method_order, methods_when_asked)));

// The columns before the methods' own ...
constexpr std::array head_columns{
    row_field(field::series, "series"),
    row_field(field::decade, "decade"),
    row_field(field::terms, "terms"),
    row_field(field::exact, "exact"),
    row_field(field::condition_number, "condition_number"),
    row_field(field::sum_of_magnitudes, "sum_of_magnitudes"),
    row_field(field::ordinary_gamma_bound, "ordinary_bound_ulps"),
    bound_of(method::compensated),
    row_field(field::correction, "correction"),
    row_field(field::ordinary_last_change, "ordinary_last_change"),
    row_field(field::correction_last_change, "correction_last_change"),
};
// ... and after them, added since: the bounds of the other methods (the
// compensated sum's stands above; the reference's is always 0.5), the depth
// of the pairwise tree, 1 where a sum overflowed (the bounds assume it did
// not); the ordinary sum's running bound and the count of terms it
// absorbed; for a series, its own partial sum (25 digits) and the terms'
// rounding, the exact sum minus it (the `_ulps` columns are then the
// summation's errors alone); then the columns of the methods summed only
// when asked for, of those the run asked for (each method's three and its
// bound, in the table's order); last, the format every method summed in.
constexpr std::array tail_columns{
    bound_of(method::ordinary),
    bound_of(method::kahan),
    bound_of(method::neumaier),
    bound_of(method::pairwise),
    bound_of(method::sum_k3),
    bound_of(method::wider),
    row_field(field::pairwise_depth, "pairwise_depth"),
    row_field(field::overflowed, "overflowed"),
    row_field(field::ordinary_running_bound, "ordinary_running_bound_ulps"),
    row_field(field::ordinary_absorbed, "ordinary_absorbed"),
    row_field(field::partial_sum, "partial_sum"),
    row_field(field::term_rounding_ulps, "term_rounding_ulps"),
    row_field(field::term_rounding_relative, "term_rounding_relative"),
};

// The columns of a CSV, as many as its methods give.
struct column_list {
    // (with the confidence and a probabilistic bound of each method at most,
    // and the rounding mode's four)
    std::array<column, head_columns.size() + 4 * method_count + tail_columns.size() + 6 + method_count> at{};
    std::size_t size = 0;

    constexpr void add(const column& c) { at[size++] = c; }
    constexpr const column* begin() const { return at.data(); }
    constexpr const column* end() const { return at.data() + size; }
};

// With a confidence (comparison::confidence above 0), these stand before
// `format`, which stays last: the confidence, then the probabilistic bound of
// every method of the CSV that has one (probabilistic_bounds.h),
// <key>_probabilistic_bound_ulps, in the methods' CSV order, then those of
// the methods summed when asked for that `shown` names. Without, the
// columns are the others alone.
constexpr void add_probabilistic_columns(column_list& all, const method_set& shown) {
    all.add(row_field(field::confidence, "confidence"));
    for (const method m : csv_method_order) {
        if (has_probabilistic_bound(method_table[index_of(m)].bound)) all.add({field::probabilistic_bound, m, nullptr});
    }
    for (const method m : methods_when_asked) {
        if (shown[index_of(m)] && has_probabilistic_bound(method_table[index_of(m)].bound))
            all.add({field::probabilistic_bound, m, nullptr});
    }
}

// In a rounding mode other than to nearest, these stand before `format`
// (after the probabilistic bounds' columns): the mode's name, and in a
// stochastic mode the seed, the trial and the random bits compared ("all",
// or their count) that its draws were keyed by. To nearest there are none.
constexpr std::array rounding_columns{row_field(field::rounding, "rounding")};
constexpr std::array draws_columns{row_field(field::seed, "seed"), row_field(field::trial, "trial"),
                                   row_field(field::random_bits, "random_bits")};

// Every column in order: the head, each method's three, the tail, the
// columns of the methods summed only when asked for that `shown` names,
// with `probabilistic` the probabilistic bounds' (below), the rounding
// mode's (above), the format.
constexpr column_list csv_columns_of(const method_set& shown, bool probabilistic = false,
                                     rounding_mode mode = rounding_mode::nearest_even) {
    column_list all;
    for (const column& c : head_columns) all.add(c);
    for (const method m : csv_method_order) {
        for (const field f : {field::value, field::ulps, field::relative}) all.add({f, m, nullptr});
    }
    for (const column& c : tail_columns) all.add(c);
    for (const method m : methods_when_asked) {
        if (!shown[index_of(m)]) continue;
        for (const field f : {field::value, field::ulps, field::relative}) all.add({f, m, nullptr});
        all.add(bound_of(m));
    }
    if (probabilistic) add_probabilistic_columns(all, shown);
    if (mode != rounding_mode::nearest_even)
        for (const column& c : rounding_columns) all.add(c);
    if (is_stochastic(mode))
        for (const column& c : draws_columns) all.add(c);
    all.add(row_field(field::format, "format"));
    return all;
}

// Every method of the CSV (every one summed by every run, and those of
// `shown`) has its bound column once, and only a method with a bound column
// (method_table.h) has one.
constexpr bool bounds_once(const method_set& shown) {
    std::array<int, method_count> seen{};
    for (const column& c : csv_columns_of(shown)) {
        if (c.what != field::bound) continue;
        if (method_table[index_of(c.of)].bound_column == nullptr || seen[index_of(c.of)]++ != 0) return false;
    }
    for (std::size_t m = 0; m < method_count; ++m) {
        const bool in_csv = !method_table[m].when_asked || shown[m];
        if (method_table[m].bound_column != nullptr && (seen[m] == 0) == in_csv) return false;
    }
    return true;
}
static_assert(bounds_once(default_methods()));
static_assert(bounds_once(every_method(true)));

// A column's name; SumK's name its K (method_key).
std::string column_name(const column& c, const method_parameters& parameters) {
    const std::string key = method_key(index_of(c.of), parameters);
    switch (c.what) {
        case field::value: return key + "_value";
        case field::ulps: return key + "_ulps";
        case field::relative: return key + "_relative";
        case field::bound: return method_bound_column(index_of(c.of), parameters);
        case field::probabilistic_bound: return key + "_probabilistic_bound_ulps";
        default: return c.name;
    }
}

// Every number the comparison holds in binary64 (the values of every format,
// the errors, the condition number, sum |x| and the bounds) is written in
// the shortest text that reads back to it (shortest_text), so that a script
// reading the CSV as binary64 has the very numbers the table rounds.
std::string bound_field(double ulps) { return std::isnan(ulps) ? "inf" : shortest_text(ulps); }

// What one record says about row k: one trial's row, or with `trials` a
// statistic of every trial's (`which`).
struct record {
    const comparison& c;
    std::size_t k;
    const comparison_row& row;
    const row_figures& f;
    const row_trials* trials = nullptr;
    statistic which = statistic::mean;
};

// A method's field of a summary record: the statistic of its value, error
// in ulps or relative error; the bounds are every trial's.
std::string summary_method_field(const record& r, const column& col) {
    const method_trials& s = r.trials->of[index_of(col.of)];
    switch (col.what) {
        case field::value: return shortest_text(statistic_of(s.value, r.which));
        case field::ulps: return shortest_text(statistic_of(s.ulps, r.which));
        case field::relative: return shortest_text(statistic_of(s.relative, r.which));
        default: return "";
    }
}

// A method's field of the record.
std::string method_field(const record& r, const column& col) {
    const std::size_t m = index_of(col.of);
    if (r.trials != nullptr && col.what != field::bound && col.what != field::probabilistic_bound)
        return summary_method_field(r, col);
    switch (col.what) {
        case field::value: return shortest_text(r.row.value[m]);
        case field::ulps: return shortest_text(r.f.error[m].ulps);
        case field::relative: return shortest_text(r.f.error[m].relative);
        case field::probabilistic_bound: return bound_field(r.f.probabilistic_ulps[m]);
        default: return bound_field(r.f.bound_ulps[m]);
    }
}

// A series' own partial sum and the terms' rounding; empty for a list.
std::string series_field(const record& r, field what) {
    if (!r.row.has_series_value) return "";
    if (what == field::partial_sum) return exact_text(r.row.series_value, series_value_digits);
    return shortest_text(what == field::term_rounding_ulps ? r.f.term_rounding_ulps : r.f.term_rounding_relative);
}

// The fields a row leaves empty: those that need the exact sum where it is
// not formed, and those of a method (its bound too) or of the compensated
// sum's correction and the pairwise tree's depth where they are not
// computed.
bool left_empty(const comparison_row& row, const column& col) {
    switch (col.what) {
        case field::value:
        case field::ulps:
        case field::relative: return !row.computed[index_of(col.of)];
        case field::bound:
        case field::probabilistic_bound: return !row.computed[index_of(col.of)] || !row.exact_formed;
        case field::correction:
        case field::correction_last_change: return !row.computed[index_of(method::compensated)];
        case field::pairwise_depth: return !row.computed[index_of(method::pairwise)];
        default: break;
    }
    if (row.exact_formed) return false;
    switch (col.what) {
        case field::exact:
        case field::condition_number:
        case field::sum_of_magnitudes:
        case field::ordinary_gamma_bound:
        case field::ordinary_running_bound:
        case field::term_rounding_ulps:
        case field::term_rounding_relative: return true;
        default: return false;
    }
}

// The record of where the ordinary sum stops.
std::string stop_field(const comparison& c, const column& col) {
    const std::string last = c.stop.stops ? std::to_string(c.stop.last_change) : "";
    switch (col.what) {
        case field::series: return series_key(c.mode);
        case field::decade: return "stop";
        case field::terms:
        case field::ordinary_last_change: return last;
        case field::format: return traits_of(c.format).name;
        case field::value:
            if (col.of == method::ordinary) return c.stop.stops ? shortest_text(c.stop.value) : "";
            return "";
        default: return "";
    }
}

// The fields of one trial's run alone, which a summary record leaves empty.
bool of_one_run(field what) {
    switch (what) {
        case field::correction:
        case field::ordinary_last_change:
        case field::correction_last_change:
        case field::overflowed:
        case field::ordinary_running_bound:
        case field::ordinary_absorbed: return true;
        default: return false;
    }
}

std::string field_text(const record& r, const column& col) {
    const comparison_row& row = r.row;
    if (left_empty(row, col) || (r.trials != nullptr && of_one_run(col.what))) return "";
    switch (col.what) {
        case field::series: return series_key(r.c.mode);
        case field::decade: return r.c.mode != run_mode::data_list ? std::to_string(r.k + 1) : "";
        case field::terms: return std::to_string(row.terms);
        case field::exact: return row.exact_known ? exact_digits(row.exact_sum) : exact_text(row.exact);
        case field::condition_number: return shortest_text(r.f.condition);
        case field::sum_of_magnitudes: return shortest_text(row.magnitudes);
        case field::ordinary_gamma_bound: return bound_field(r.f.ordinary_gamma_bound_ulps);
        case field::correction: return shortest_text(row.correction);
        case field::ordinary_last_change: return std::to_string(row.ordinary_changed);
        case field::correction_last_change: return std::to_string(row.correction_changed);
        case field::pairwise_depth: return std::to_string(r.f.pairwise_depth);
        case field::overflowed: return r.f.overflowed ? "1" : "0";
        case field::ordinary_running_bound: return bound_field(r.f.ordinary_running_bound_ulps);
        case field::ordinary_absorbed: return std::to_string(row.ordinary_absorbed);
        case field::partial_sum:
        case field::term_rounding_ulps:
        case field::term_rounding_relative: return series_field(r, col.what);
        case field::format: return traits_of(r.c.format).name;
        case field::confidence: return shortest_text(r.c.confidence);
        case field::rounding: return name_of(r.c.rounding);
        case field::seed: return std::to_string(r.c.draws.seed);
        case field::trial: return r.trials != nullptr ? name_of(r.which) : std::to_string(row.draws.trial);
        case field::random_bits: return r.c.draws.bits == random_bits_all ? "all" : std::to_string(r.c.draws.bits);
        default: return method_field(r, col);
    }
}

// A field as RFC 4180 writes it: in double quotes, each quote doubled, where
// it holds a comma, a quote or a line end (a custom format's name,
// "custom:11,-14,15"); as it is otherwise, as every other field is.
std::string quoted_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + '"';
}

}  // namespace

std::string csv_header(const method_set& shown, bool probabilistic, rounding_mode mode,
                       const method_parameters& parameters) {
    std::string out;
    for (const column& c : csv_columns_of(shown, probabilistic, mode)) {
        if (!out.empty()) out += ',';
        out += column_name(c, parameters);
    }
    return out;
}

std::string comparison_csv(const comparison& c, bool stop_record) {
    // In a format other than binary32 the binary64_ columns hold the sum in
    // the next wider format (README).
    // With --accumulate a last column, terms_format, names the terms'
    // format (`format` the one they are summed in); without it every CSV is
    // as before.
    std::string terms_format;
    if (c.terms_format) terms_format.append(1, ',').append(quoted_field(traits_of(*c.terms_format).name));
    const column_list columns = csv_columns_of(c.methods.shown, c.confidence > 0, c.rounding);
    std::string out = csv_header(c.methods.shown, c.confidence > 0, c.rounding, c.methods.parameters) +
                      (c.terms_format ? ",terms_format" : "") + line_end;
    const auto add = [&](const record& r) {
        for (std::size_t i = 0; i < columns.size; ++i) {
            if (i != 0) out += ',';
            out += quoted_field(field_text(r, columns.at[i]));
        }
        out += terms_format + line_end;
    };
    // With trials, each row's records are one per trial, then its four
    // summary records.
    const trial_figures trials = figures_of_trials(c);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        if (trials.rows.empty()) {
            add({c, k, c.rows[k], figures_of(c.rows[k], c.confidence)});
            continue;
        }
        for (std::size_t t = 0; t < c.trial_rows.size(); ++t) add({c, k, c.trial_rows[t][k], trials.of_trial[t][k]});
        for (const statistic which : every_statistic) add({c, k, c.rows[k], trials.of_trial[0][k], &trials.rows[k], which});
    }
    if (stop_record && c.stop.asked) {
        for (std::size_t i = 0; i < columns.size; ++i) {
            if (i != 0) out += ',';
            out += quoted_field(stop_field(c, columns.at[i]));
        }
        out += terms_format + line_end;
    }
    return out;
}
