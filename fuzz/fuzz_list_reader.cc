// Drives the input side of a whole data-list run from arbitrary bytes: the
// control record, the parameter record (count and flag) and the value list,
// records split on LF. A failure number is an ordinary outcome; a crash, a
// leak or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "recio/input/fixed_text_reader.h"
#include "recio/input/list_reader.h"
#include "support/string_record_source.h"

namespace {

// Keeps one input's array small enough for many runs per second.
constexpr std::int32_t max_terms = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    string_record_source source(std::string_view(reinterpret_cast<const char*>(data), size));
    list_scan_state state;
    try {
        char control[80];
        read_fixed_text(source, control, sizeof control);

        std::int32_t n = 0;
        std::int32_t flag = 0;
        begin_list_read(state, source);
        read_list_item(state, source, integer_item(n));
        read_list_item(state, source, logical_item(flag));
        end_list_read(state);

        const std::int32_t count = n < 0 ? 0 : (n > max_terms ? max_terms : n);
        std::vector<binary32> terms(static_cast<std::size_t>(count), 0.0f);
        begin_list_read(state, source);
        read_list_item(state, source, binary32_array_item(terms.data(), terms.size()));
        end_list_read(state);
    } catch (const read_failure& f) {
        if (f.number != 24 && f.number != 59 && f.number != 64) __builtin_trap();
    }
    return 0;
}
