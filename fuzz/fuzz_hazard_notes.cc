// The companion's hazard notes on arbitrary bytes: read as a data file the
// way sumerr reads it, the values on two threads where they are plain
// numbers; when they were read so, the notes that skip the values' text (told
// where the values stood) must be the notes of the line-by-line scan, word
// for word. A difference, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compare/input/hazard_notes.h"
#include "recio/input/data_file.h"
#include "support/string_record_source.h"

namespace {

// Keeps one input's array small enough for many runs per second.
constexpr std::int32_t max_terms = 1 << 16;

void print_notes(const char* name, const std::vector<std::string>& notes) {
    std::fprintf(stderr, "%s:\n", name);
    for (const std::string& note : notes) std::fprintf(stderr, "  %s\n", note.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    string_record_source source(input);
    plain_values_read values;
    bool plain = false;
    try {
        const data_request request = read_data_parameters(source);
        if (request.n <= 0 || request.n > max_terms) return 0;
        std::vector<binary32> terms(static_cast<std::size_t>(request.n));
        values.count = request.n;
        plain = read_list_values(source, terms.data(), request.n, evaluation::shortcuts, &values.place, 0);
    } catch (const read_failure&) {
        return 0;  // sumerr ends there: no notes are written
    }
    if (!plain) return 0;
    const std::vector<std::string> skipping = hazard_notes(input, &values);
    const std::vector<std::string> scanning = hazard_notes(input);
    if (skipping != scanning) {
        std::fprintf(stderr, "the notes differ on %zu bytes\n", size);
        print_notes("skipping the values", skipping);
        print_notes("line by line", scanning);
        std::abort();
    }
    return 0;
}
