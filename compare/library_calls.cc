#include "compare/library_calls.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/exit_status.h"
#include "base/failure_number.h"
#include "base/stop_request.h"
#include "compare/figures/probabilistic_bounds.h"
#include "compare/formats/custom_format.h"
#include "compare/input_run.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/series_decades.h"
#include "compare/rows/trials.h"
#include "engine/binary64_exact_accumulator.h"
#include "recio/platform/exclusive_lock.h"
#include "recio/platform/random_seed.h"

namespace {

// The heading's word for where the values came from: no file.
constexpr const char* memory_source = "values in memory";
// What a message calls them.
constexpr const char* memory_values_name = "the values";

// The rows' counts of --prefixes for `count` values; false, with the
// command line's usage error in `r`, where it asks for more prefixes than
// there are values.
bool prefix_ends_for(const compare_options& options, std::int64_t count, std::vector<std::int64_t>& ends,
                     call_outcome& r) {
    ends = prefix_ends_of(options.prefixes, count, memory_values_name, r.problem);
    if (r.problem.empty()) return true;
    r.status = exit_usage;
    return false;
}

number_format format_of(stored_type t) {
    switch (t) {
        case stored_type::binary16_bits: return number_format::fp16;
        case stored_type::bfloat16_bits: return number_format::bf16;
        case stored_type::binary32_values: return number_format::fp32;
        case stored_type::binary64_values: break;
    }
    return number_format::fp64;
}

// What a list's comparison says of itself, as the command line's: its
// arithmetic, draws, source, prefixes and methods.
void describe_list(comparison& c, arithmetic_policy policy, const compare_options& options) {
    c.format = policy.format;
    c.rounding = policy.mode;
    c.draws = options.draws();
    c.source = memory_source;
    c.prefixes = options.prefixes;
    c.methods = options.choice();
}

// The rows of a list already read into `list` (as the command line reads
// a --values file), in the policy's format and mode: its one row, or a row
// per prefix.
call_outcome compare_read_list(values_list list, arithmetic_policy policy, const compare_options& options) {
    call_outcome r;
    r.notes = std::move(list.notes);
    if (!list.error.empty()) {
        r.problem = std::move(list.error);
        r.status = list.status;
        return r;
    }
    describe_list(r.c, policy, options);
    const bool sumerrs = policy == binary32_nearest;
    r.c.n = static_cast<std::int32_t>(sumerrs ? list.values.size() : list.format_values.size());
    std::vector<std::int64_t> ends;
    if (!prefix_ends_for(options, r.c.n, ends, r)) return r;
    if (options.accumulate_given) {
        // The values, numbers of the policy's format, summed in the
        // accumulate format (as the command line's --accumulate).
        r.c.terms_format = policy.format;
        r.c.format = options.accumulate;
        const std::vector<double> values =
            sumerrs ? std::vector<double>(list.values.begin(), list.values.end()) : std::move(list.format_values);
        if (!compare_list_trials(r.c, options.trial_count(), values.data(), ends, options.how)) {
            // (binary32's values read as sumerr reads them may be infinite.)
            r.problem = std::string(memory_values_name) + ": a value is no finite number";
            r.status = msg::input_conversion;
        }
        return r;
    }
    if (sumerrs) {
        r.c.rows = compare_list_prefixes(list.values.data(), ends, true, options.how, sumerr_sums_from::engine,
                                         options.choice());
    } else {
        // Every value is finite: the reading refused the others.
        compare_list_trials(r.c, options.trial_count(), list.format_values.data(), ends, options.how);
    }
    return r;
}

// Where the values need no reading: numbers of the format itself, taken
// where they lie. A list's count is a 32-bit count, as sumerr's is; the
// other formats take finite values only. False when the reading must go
// the whole way (to say which value it refuses, and why).
bool compare_in_place(const memory_array& a, arithmetic_policy policy, const compare_options& options,
                      call_outcome& r) {
    if (a.count <= 0 || a.count >= std::numeric_limits<std::int32_t>::max() || options.accumulate_given) return false;
    const bool binary32_in_place = a.type == stored_type::binary32_values && policy == binary32_nearest;
    const bool binary64_in_place = a.type == stored_type::binary64_values && policy.format == number_format::fp64;
    if (!binary32_in_place && !binary64_in_place) return false;
    describe_list(r.c, policy, options);
    r.c.n = static_cast<std::int32_t>(a.count);
    std::vector<std::int64_t> ends;
    if (!prefix_ends_for(options, a.count, ends, r)) return true;
    if (binary32_in_place) {
        r.c.rows = compare_list_prefixes(static_cast<const binary32*>(a.data), ends, true, options.how,
                                         sumerr_sums_from::engine, options.choice());
        return true;
    }
    if (compare_list_trials(r.c, options.trial_count(), static_cast<const double*>(a.data), ends, options.how))
        return true;
    r = call_outcome{};
    return false;
}

// The confidence the command line shows the probabilistic bounds at: the
// one asked, or a stochastic mode's default.
call_outcome with_confidence(call_outcome r, const compare_options& options) {
    r.c.confidence = shown_confidence(options.confidence, r.c.policy());
    return r;
}

}  // namespace

parsed_arguments call_arguments(const std::vector<std::string>& words) { return parse_arguments(words); }

namespace {

// Held by the one scope of a custom format at a time.
exclusive_lock custom_format_use;

bool names_custom(const compare_options& options) {
    return options.format == number_format::custom || options.accumulate == number_format::custom;
}

}  // namespace

call_format_scope::call_format_scope(const compare_options& options) : held_(names_custom(options)) {
    if (!held_) return;
    custom_format_use.acquire();
    set_custom_format(options.custom_facts);
}

call_format_scope::~call_format_scope() {
    if (held_) custom_format_use.release();
}

call_outcome compare_array(const memory_array& array, const compare_options& options) {
    const arithmetic_policy policy{options.format_given ? options.format : format_of(array.type), options.rounding};
    call_outcome r;
    if (compare_in_place(array, policy, options, r)) return with_confidence(std::move(r), options);
    return with_confidence(
        compare_read_list(read_memory_array(array, values_format_of(policy, options.draws(), options.how)), policy,
                          options),
        options);
}

call_outcome compare_items(const std::vector<number_item>& items, const compare_options& options) {
    return with_confidence(
        compare_read_list(read_number_items(items, values_format_of(options.policy(), options.draws(), options.how)),
                          options.policy(), options),
        options);
}

call_outcome compare_series_call(bool alternating, const compare_options& options) {
    call_outcome r;
    r.c.mode = alternating ? run_mode::alternating : run_mode::harmonic;
    // The sums in --accumulate's format (--format's where not given), the
    // terms in --format's.
    r.c.format = options.accumulate;
    if (options.accumulate_given) r.c.terms_format = options.format;
    r.c.rounding = options.rounding;
    r.c.draws = options.draws();
    r.c.n = options.decades;
    r.c.decades_asked = options.decades;
    r.c.source = "no data file";
    r.c.methods = options.choice();
    if (options.policy().to_nearest()) {
        r.c.rows = series_decades(r.c.format, options.decades, alternating, {}, options.how, options.choice(),
                                  options.format);
    } else {
        compare_series_trials(r.c, options.trial_count(), options.decades, alternating, options.how);
    }
    if (options.until_it_stops) r.c.stop = ordinary_stop_in(r.c.format, alternating, options.format);
    return with_confidence(std::move(r), options);
}

bool exact_sum_of_array(const memory_array& array, binary64_fixed_sum& sum, std::string& problem) {
    binary64_exact_accumulator exact;
    const auto add = [&](auto value_of) {
        in_stretches(array.count, [&](std::int64_t from, std::int64_t count) {
            for (std::int64_t i = from; i < from + count; ++i) exact.add(value_of(i));
        });
    };
    switch (array.type) {
        case stored_type::binary16_bits:
            add([&](std::int64_t i) { return binary16_value(static_cast<const std::uint16_t*>(array.data)[i]); });
            break;
        case stored_type::bfloat16_bits:
            add([&](std::int64_t i) { return bfloat16_value(static_cast<const std::uint16_t*>(array.data)[i]); });
            break;
        case stored_type::binary32_values:
            add([&](std::int64_t i) { return static_cast<double>(static_cast<const binary32*>(array.data)[i]); });
            break;
        case stored_type::binary64_values:
            add([&](std::int64_t i) { return static_cast<const double*>(array.data)[i]; });
            break;
    }
    if (exact.finite()) {
        sum = exact.value();
        return true;
    }
    // Which value has no exact sum: read once more, only now.
    const values_list list = read_memory_array(array, values_format_of(number_format::fp64));
    problem = list.error.empty() ? "a value is no finite number" : list.error;
    return false;
}

ill_conditioned_list ill_conditioned_call(const compare_options& options, std::uint64_t& seed) {
    seed = options.seed_given ? options.seed : random_seed();
    return generate_ill_conditioned(options.generate_count, options.condition, seed);
}
