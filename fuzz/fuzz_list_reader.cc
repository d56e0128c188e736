// Drives the input side of a whole data-list run from arbitrary bytes: the
// control record, the parameter record (count and flag) and the value list,
// records split on LF. Each input runs four times: with the list reader's
// quick path for plain numbers, with the general scan and the conversion's
// exact path alone (term by term: base/evaluation.h), with the
// values of a data list read on two threads where they are plain numbers,
// and with the values read as a converted array under binary32's own rule
// (each value's characters handed to the conversion). A failure number is
// an ordinary outcome; a crash, a leak, a sanitizer report, or any difference
// between the runs (values stored, failure number, records consumed) is a
// finding, printed as a line ready for the reader's value tables.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/failure_number.h"
#include "recio/input/data_file.h"
#include "recio/input/fixed_text_reader.h"
#include "recio/input/list_reader.h"
#include "support/binary32_rule.h"
#include "support/string_record_source.h"

namespace {

// Keeps one input's array small enough for many runs per second.
constexpr std::int32_t max_terms = 1 << 16;

struct outcome {
    int failure = 0;
    std::int32_t n = 0;
    std::int32_t flag = 0;
    std::vector<std::uint32_t> terms;  // the bits of every element
    std::size_t records = 0;           // records fetched

    bool operator==(const outcome&) const = default;
};

enum class values_read { by_list_reader, converted };

// The input read `how`; the values by the list reader, or with `parallel` as
// read_list_values takes them (two threads from the first value on), or as a
// converted array.
outcome run(std::string_view input, evaluation how, bool parallel = false, values_read read = values_read::by_list_reader) {
    string_record_source source(input);
    list_scan_state state;
    state.how = how;
    outcome o;
    std::vector<binary32> terms;
    std::vector<double> wide;  // a converted array's elements
    const binary32_rule rule;
    try {
        char control[80];
        read_fixed_text(source, control, sizeof control);

        begin_list_read(state, source);
        read_list_item(state, source, integer_item(o.n));
        read_list_item(state, source, logical_item(o.flag));
        end_list_read(state);

        const std::int32_t count = o.n < 0 ? 0 : (o.n > max_terms ? max_terms : o.n);
        terms.assign(static_cast<std::size_t>(count), 0.0f);
        if (read == values_read::converted) {
            wide.assign(terms.size(), 0.0);
            begin_list_read(state, source);
            read_list_item(state, source, converted_array_item(wide.data(), wide.size(), rule));
            end_list_read(state);
        } else if (!parallel) {
            begin_list_read(state, source);
            read_list_item(state, source, binary32_array_item(terms.data(), terms.size()));
            end_list_read(state);
        } else {
            read_list_values(source, terms.data(), count, how, nullptr, 0);
        }
    } catch (const read_failure& f) {
        if (f.number != msg::end_of_file && f.number != msg::list_syntax && f.number != msg::input_conversion) {
            __builtin_trap();
        }
        o.failure = f.number;
    }
    // Each element is a binary32 number widened: narrowed back exactly.
    for (std::size_t i = 0; i < wide.size(); ++i) terms[i] = static_cast<binary32>(wide[i]);
    o.terms.resize(terms.size());
    if (!terms.empty()) std::memcpy(o.terms.data(), terms.data(), terms.size() * sizeof(binary32));
    o.records = source.records_fetched();
    return o;
}

// The input as a C++ string literal (octal escapes cannot swallow a digit
// that follows them, as hexadecimal ones can).
void print_literal(std::string_view input) {
    std::fputc('"', stderr);
    for (const char c : input) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            std::fputs("\\n", stderr);
        } else if (c == '"' || c == '\\') {
            std::fprintf(stderr, "\\%c", c);
        } else if (u < 0x20 || u >= 0x7f) {
            std::fprintf(stderr, "\\%03o", u);
        } else {
            std::fputc(c, stderr);
        }
    }
    std::fputc('"', stderr);
}

void print_outcome(const char* name, const outcome& o) {
    std::fprintf(stderr, "%s: failure %d, n %d, flag %d, %zu records, terms", name, o.failure, o.n, o.flag, o.records);
    for (const std::uint32_t t : o.terms) std::fprintf(stderr, " %08x", t);
    std::fputc('\n', stderr);
}

// A difference between two runs of one input: printed, then a finding.
[[noreturn]] void report_difference(const char* what, std::string_view input, const char* name_a, const outcome& a,
                                    const char* name_b, const outcome& b) {
    std::fprintf(stderr, "%s differ on ", what);
    print_literal(input);
    std::fputc('\n', stderr);
    print_outcome(name_a, a);
    print_outcome(name_b, b);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const outcome quick = run(input, evaluation::shortcuts);
    const outcome general = run(input, evaluation::term_by_term);
    if (quick != general) report_difference("the quick path and the general scan", input, "quick path  ", quick, "general scan", general);
    const outcome parallel = run(input, evaluation::shortcuts, true);
    if (parallel != quick) report_difference("the two-thread reading and the list reader", input, "two threads ", parallel, "list reader ", quick);
    const outcome converted = run(input, evaluation::shortcuts, false, values_read::converted);
    if (converted != quick) report_difference("a converted array and a binary32 array", input, "converted   ", converted, "binary32    ", quick);
    return 0;
}
