// sumerr._core: the companion's library for Python. Thin: each function
// parses the command line's words of its call (sumerr/__init__.py makes them
// from the keyword parameters), runs the call through the library's facade
// (compare/library_calls.h) with the interpreter's lock released, and hands
// the rows, their figures and the table's text back as plain Python values;
// sumerr/__init__.py makes the results of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/stop_request.h"
#include "compare/library_calls.h"
#include "compare/output/table.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/trials.h"
#include "recio/platform/floating_point_env.h"
#include "recio/platform/watched_work.h"

namespace py = pybind11;

namespace {

// How often the waiting thread looks for a signal (Ctrl-C) while the work
// runs: the work sees a stop at its next stop point, within milliseconds.
constexpr int watch_interval_ms = 50;

// Calls at work now, on any thread: the first clears an old stop request.
std::atomic<int> calls_at_work{0};

// Runs `work` on a thread of its own with the interpreter's lock released,
// while this thread looks for signals. A signal's exception (KeyboardInterrupt
// from Ctrl-C) asks the work to stop, and is raised here once it has.
template <class Work>
void run_interruptible(Work&& work) {
    struct call {
        Work* work;
        std::exception_ptr failed;
        bool stopped = false;
        bool signalled = false;
    } c{&work, nullptr};
    if (calls_at_work.fetch_add(1) == 0) clear_stop_request();
    {
        py::gil_scoped_release unlocked;
        run_watched(
            [](void* p) {
                call& k = *static_cast<call*>(p);
                // The arithmetic's environment on the work's own thread (and
                // so on the threads it starts), whatever the interpreter's
                // threads have.
                set_floating_point_environment();
                try {
                    (*k.work)();
                } catch (const work_stopped&) {
                    k.stopped = true;
                } catch (...) {
                    k.failed = std::current_exception();
                }
            },
            &c,
            [](void* p) {
                call& k = *static_cast<call*>(p);
                if (k.signalled) return;
                py::gil_scoped_acquire locked;
                if (PyErr_CheckSignals() != 0) {
                    k.signalled = true;
                    request_stop();
                }
            },
            &c, watch_interval_ms);
    }
    calls_at_work.fetch_sub(1);
    if (c.signalled) throw py::error_already_set();
    if (c.stopped) {
        // Stopped for a signal another call's thread took.
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    if (c.failed) std::rethrow_exception(c.failed);
}

// The options of a call, or its usage error as ValueError.
compare_options options_of(const std::vector<std::string>& words) {
    const parsed_arguments parsed = call_arguments(words);
    if (!parsed.error.empty()) throw py::value_error(parsed.error);
    return parsed.options;
}

stored_type stored_named(const std::string& name) {
    if (name == "binary16") return stored_type::binary16_bits;
    if (name == "bfloat16") return stored_type::bfloat16_bits;
    if (name == "binary32") return stored_type::binary32_values;
    if (name == "binary64") return stored_type::binary64_values;
    throw py::type_error("no stored type '" + name + "'");
}

std::size_t item_size_of(stored_type t) {
    switch (t) {
        case stored_type::binary16_bits:
        case stored_type::bfloat16_bits: return 2;
        case stored_type::binary32_values: return 4;
        case stored_type::binary64_values: break;
    }
    return 8;
}

// A 1-D contiguous buffer of `stored` numbers (sumerr/__init__.py hands
// only such), used where it lies.
memory_array array_of(const py::buffer_info& b, const std::string& stored) {
    memory_array a;
    a.type = stored_named(stored);
    if (b.ndim != 1 || static_cast<std::size_t>(b.itemsize) != item_size_of(a.type) ||
        (b.shape[0] > 1 && b.strides[0] != b.itemsize))
        throw py::type_error("values must be a contiguous 1-D array of " + stored + " numbers");
    a.data = b.ptr;
    a.count = b.shape[0];
    return a;
}

// A fixed-point sum's numerator over 2^-unit_exponent, as a Python int.
template <class Sum>
py::object numerator_of(const Sum& sum) {
    std::string bytes(sizeof sum.magnitude, '\0');
    std::memcpy(bytes.data(), sum.magnitude.data(), bytes.size());  // little-endian limbs, least first
    py::object n = py::module_::import("builtins").attr("int").attr("from_bytes")(py::bytes(bytes), "little");
    return sum.negative ? -n : n;
}

// A value not computed (a row past 10^9 terms) is None.
py::object number_or_none(bool known, double v) { return known ? py::object(py::float_(v)) : py::object(py::none()); }

// A statistic over the trials as Python sees it: (mean, sd, min, max).
py::tuple statistics_tuple(const trial_statistics& s) { return py::make_tuple(s.mean, s.sd, s.min, s.max); }

// What a row shows that reads its format's facts (a custom format's are
// the process's while its call's scope lasts: library_calls.h): its
// figures and its methods' labels, read off within the scope.
struct row_reading {
    row_figures figures;
    std::array<std::string, method_count> labels;
};

row_reading reading_of(const comparison_row& row) {
    row_reading r{figures_of(row), {}};
    for (std::size_t m = 0; m < method_count; ++m) r.labels[m] = method_label(m, row.format, row.parameters);
    return r;
}

// A row as Python sees it: its figures, and each method it summed (those
// summed only when asked for where `summed` names them); with `trials`, each
// method's statistics over them.
py::dict row_dict(const comparison_row& row, const row_reading& reading, const method_set& summed,
                  const row_trials* trials = nullptr) {
    const row_figures& f = reading.figures;
    py::dict d;
    d["terms"] = row.terms;
    d["trial"] = row.draws.trial;
    d["exact_known"] = row.exact_known;
    d["exact_formed"] = row.exact_formed;
    d["exact_numerator"] = row.exact_known ? numerator_of(row.exact_sum) : py::object(py::none());
    d["exact_unit_exponent"] = binary64_fixed_sum::unit_exponent;
    d["exact_binary128"] = static_cast<double>(row.exact);  // sumerr's SUMA_exacta (inf, nan without a number)
    d["series_value"] = number_or_none(row.has_series_value, static_cast<double>(row.series_value));
    d["condition_number"] = f.condition;
    d["sum_of_magnitudes"] = row.magnitudes;
    d["correction"] = number_or_none(row.computed[index_of(method::compensated)], row.correction);
    d["ordinary_last_change"] = row.ordinary_changed;
    d["correction_last_change"] = row.correction_changed;
    d["ordinary_absorbed"] = row.ordinary_absorbed;
    d["ordinary_bound_ulps"] = f.ordinary_gamma_bound_ulps;
    d["ordinary_running_bound_ulps"] = f.ordinary_running_bound_ulps;
    d["pairwise_depth"] = f.pairwise_depth;
    d["overflowed"] = f.overflowed;
    d["term_rounding_ulps"] = f.term_rounding_ulps;
    d["term_rounding_relative"] = f.term_rounding_relative;
    d["term_rounding_bound_ulps"] = f.term_rounding_bound_ulps;
    py::list methods;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (method_table[m].when_asked && !summed[m]) continue;
        const bool computed = row.computed[m];
        py::dict e;
        e["key"] = method_key(m, row.parameters);
        e["label"] = reading.labels[m];
        e["value"] = number_or_none(computed, row.value[m]);
        e["ulps"] = number_or_none(computed, f.error[m].ulps);
        e["relative"] = number_or_none(computed, f.error[m].relative);
        e["bound_ulps"] = number_or_none(computed, f.bound_ulps[m]);
        py::object statistics = py::none();
        if (trials != nullptr && computed) {
            py::dict t;
            t["value"] = statistics_tuple(trials->of[m].value);
            t["error_ulps"] = statistics_tuple(trials->of[m].ulps);
            t["relative_error"] = statistics_tuple(trials->of[m].relative);
            statistics = t;
        }
        e["statistics"] = statistics;
        methods.append(e);
    }
    d["methods"] = methods;
    return d;
}

// A comparison made, as Python sees it: its rows as dicts and its table,
// all that reads the format's facts read off when it was made.
struct made_comparison {
    comparison c;
    std::vector<std::string> notes;
    std::array<bool, method_count> shown;                  // the methods the table shows (--methods)
    std::vector<row_reading> readings;                     // one per row
    std::vector<std::vector<row_reading>> trial_readings;  // [trial][row]; none without trials
    std::vector<row_trials> trials;                        // each row's statistics over them
    std::string table_text;
    std::string format_name;

    // The rows (trial 0's), each method with its statistics over the trials.
    py::list rows() const {
        py::list out;
        for (std::size_t k = 0; k < c.rows.size(); ++k)
            out.append(row_dict(c.rows[k], readings[k], c.methods.shown, trials.empty() ? nullptr : &trials[k]));
        return out;
    }
    // Every trial's rows: a list per trial (none without trials).
    py::list trial_rows() const {
        py::list out;
        for (std::size_t t = 0; t < c.trial_rows.size(); ++t) {
            py::list rows;
            for (std::size_t k = 0; k < c.trial_rows[t].size(); ++k)
                rows.append(row_dict(c.trial_rows[t][k], trial_readings[t][k], c.methods.shown));
            out.append(rows);
        }
        return out;
    }
    std::string table() const { return table_text; }
    py::dict info() const {
        py::dict d;
        d["mode"] = series_key(c.mode);
        d["format"] = format_name;
        d["count"] = c.n;
        d["trials"] = trial_count_of(c);
        d["stop_asked"] = c.stop.asked;
        d["stops"] = c.stop.stops;
        d["stop_last_change"] = c.stop.last_change;
        d["stop_value"] = c.stop.value;
        d["notes"] = notes;
        return d;
    }
};

// The call's outcome made into a comparison within the call's format scope
// (its rows, then what reads the format's facts), on the work's thread; its
// problem as ValueError, here.
template <class Call>
made_comparison made_by(const compare_options& o, Call&& call) {
    call_outcome r;
    made_comparison made;
    run_interruptible([&] {
        const call_format_scope scope(o);
        r = call();
        if (!r.problem.empty()) return;
        made.c = std::move(r.c);
        made.notes = std::move(r.notes);
        made.shown = o.methods;
        for (const comparison_row& row : made.c.rows) made.readings.push_back(reading_of(row));
        for (const std::vector<comparison_row>& trial : made.c.trial_rows) {
            made.trial_readings.emplace_back();
            for (const comparison_row& row : trial) made.trial_readings.back().push_back(reading_of(row));
        }
        made.trials = trial_figures_of(made.c);
        made.table_text = comparison_table(made.c, made.shown);
        made.format_name = traits_of(made.c.format).name;
    });
    if (!r.problem.empty()) throw py::value_error(r.problem);
    return made;
}

made_comparison compare_array_call(const py::buffer& values, const std::string& stored,
                                   const std::vector<std::string>& words) {
    const compare_options o = options_of(words);
    const py::buffer_info b = values.request();  // held (and so the array's memory) to the end of the call
    const memory_array a = array_of(b, stored);
    return made_by(o, [&] { return compare_array(a, o); });
}

made_comparison compare_items_call(const py::list& values, const std::vector<std::string>& words) {
    const compare_options o = options_of(words);
    std::vector<number_item> items;
    items.reserve(values.size());
    for (const py::handle v : values) {
        number_item item;
        if (py::isinstance<py::str>(v)) {
            item.text = v.cast<std::string>();
        } else {
            item.value = v.cast<double>();
        }
        items.push_back(std::move(item));
    }
    return made_by(o, [&] { return compare_items(items, o); });
}

made_comparison series_call(bool alternating, const std::vector<std::string>& words) {
    const compare_options o = options_of(words);
    return made_by(o, [&] { return compare_series_call(alternating, o); });
}

py::object exact_sum_call(const py::buffer& values, const std::string& stored) {
    const py::buffer_info b = values.request();
    const memory_array a = array_of(b, stored);
    binary64_fixed_sum sum;
    std::string problem;
    bool finite = false;
    run_interruptible([&] { finite = exact_sum_of_array(a, sum, problem); });
    if (!finite) throw py::value_error(problem + ": it has no exact sum");
    return numerator_of(sum);
}

py::tuple ill_conditioned_call_of(const std::vector<std::string>& words) {
    const compare_options o = options_of(words);
    ill_conditioned_list list;
    std::uint64_t seed = 0;
    run_interruptible([&] { list = ill_conditioned_call(o, seed); });
    py::array_t<float> values(static_cast<py::ssize_t>(list.values.size()));
    if (!list.values.empty()) std::memcpy(values.mutable_data(), list.values.data(), list.values.size() * sizeof(float));
    return py::make_tuple(values, list.condition, seed);
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The sumerr companion's library: sumerr/__init__.py is its interface.";
    m.attr("__version__") = SUMERR_VERSION;
    m.attr("exact_unit_exponent") = binary64_fixed_sum::unit_exponent;
    py::class_<made_comparison>(m, "Comparison")
        .def("rows", &made_comparison::rows)
        .def("trial_rows", &made_comparison::trial_rows)
        .def("table", &made_comparison::table)
        .def("info", &made_comparison::info);
    m.def("compare_array", &compare_array_call);
    m.def("compare_items", &compare_items_call);
    m.def("series", &series_call);
    m.def("exact_sum_array", &exact_sum_call);
    m.def("ill_conditioned", &ill_conditioned_call_of);
}
