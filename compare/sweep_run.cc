/*
 * Generates lists of rising condition number, compares the chosen methods on each, and reports one
 * row per list. run_condition_sweep settles the seed first, because both the lists and the table's
 * heading depend on it. condition_sweep then fills the rows, sweep_table turns them into text, and
 * write_outputs gets both before finish_run.
 */
#include "compare/sweep_run.h"

#include <cmath>

#include "compare/compare_run.h"
#include "compare/figures/probabilistic_bounds.h"
#include "compare/generate/ill_conditioned.h"
#include "compare/output/number_text.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/row_figures.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/random_seed.h"

comparison condition_sweep(int decades, std::uint64_t seed, evaluation how, const method_choice& choice) {
    comparison c;
    c.mode = run_mode::data_list;
    c.methods = choice;
    c.n = sweep_list_length;
    // Both ends count: decades = 2 gives j = 0..8, nine lists, the last asked for 10^2.
    for (int j = 0; j <= decades * sweep_lists_per_decade; ++j) {
        // The cast keeps the division in double: j = 3 asks 10^0.75, about 5.62, where an integer
        // quotient would give 10^0.
        const double asked = std::pow(10.0, static_cast<double>(j) / sweep_lists_per_decade);
        const ill_conditioned_list list = generate_ill_conditioned(sweep_list_length, asked, seed + static_cast<std::uint64_t>(j));
        c.rows.push_back(compare_list(list.values.data(), static_cast<std::int32_t>(list.values.size()), true, how,
                                      sumerr_sums_from::engine, choice));
    }
    return c;
}

namespace {

// `text` right-aligned in `width` columns, after a blank.
void append_right(std::string& line, const std::string& text, std::size_t width) {
    line += ' ';
    // The test guards an unsigned subtraction that would wrap; a text wider than the column is
    // kept whole and shifts the rest of the line.
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += text;
}

std::string sweep_table(const comparison& c, const compare_options& o, std::uint64_t seed) {
    std::string t = "sumerr-compare: condition sweep, lists of " + std::to_string(sweep_list_length) +
                    " binary32 values, seed " + std::to_string(seed) + "\n|relative error| of each method\n";
    std::string header;
    append_right(header, "condition", 11);
    for (std::size_t m = 0; m < method_count; ++m) {
        // The rows below repeat this test and this width, which keeps each figure under its
        // method's key.
        if (o.methods[m]) append_right(header, method_table[m].key, 13);
    }
    t += header + "\n";
    for (const comparison_row& row : c.rows) {
        const row_figures f = figures_of(row);
        std::string line;
        append_right(line, real_text(f.condition, 2, true), 11);
        for (std::size_t m = 0; m < method_count; ++m) {
            if (o.methods[m]) append_right(line, real_text(std::fabs(f.error[m].relative), 2, true), 13);
        }
        t += line + "\n";
    }
    return t;
}

}  // namespace

void run_condition_sweep(const compare_options& options) {
    // Drawn once and printed in the table, so a run on a random seed can be repeated by giving
    // that seed.
    const std::uint64_t seed = options.seed_given ? options.seed : random_seed();
    comparison c = condition_sweep(options.sweep_decades, seed, options.how, options.choice());
    c.confidence = shown_confidence(options.confidence, c.policy());
    write_outputs(c, options, sweep_table(c, options, seed));
    finish_run();
}
