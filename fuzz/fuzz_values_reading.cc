// The readings of --values on arbitrary bytes: the first byte picks the size
// of the pieces the rest comes in (1 to 16 bytes, as a stream's reads may
// end anywhere) and the column asked for; the rest is the file. Bytes that
// begin as a NumPy array file go to the array reader, others to the text
// reader, as the program hands them. What the pieces give must be what the
// whole bytes give (a mapped file), value for value and bit for bit, with
// the same notes, error and status; a difference, a crash or a sanitizer
// report is a finding.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "compare/input/npy_values.h"
#include "compare/input/text_values.h"

namespace {

std::unique_ptr<values_reader> reader_for(std::string_view file, const values_column& column) {
    if (file.starts_with(npy_magic)) return std::make_unique<npy_values_reader>(values_format{}, column);
    return std::make_unique<text_values_reader>(values_format{}, column);
}

values_list read(std::string_view file, std::size_t piece, const values_column& column) {
    const std::unique_ptr<values_reader> reader = reader_for(file, column);
    bool more = true;
    for (std::size_t at = 0; more && at < file.size(); at += piece) more = reader->take(file.substr(at, piece), false);
    if (more) reader->take({}, true);
    return reader->finish();
}

bool same(const values_list& a, const values_list& b) {
    if (a.notes != b.notes || a.error != b.error || a.status != b.status || a.values.size() != b.values.size())
        return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(a.values[i]) != std::bit_cast<std::uint32_t>(b.values[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = (data[0] & 15u) + 1;
    values_column column;
    column.number = data[0] >> 4 & 3u;  // 0: none
    if ((data[0] & 0xC0u) == 0xC0u) {
        column.number = 0;
        column.name = "value";
    }
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    const values_list whole = read(file, file.size() + 1, column);
    const values_list pieces = read(file, piece, column);
    if (!same(whole, pieces)) {
        std::fprintf(stderr, "pieces of %zu give another reading than the whole bytes:\n  whole: %s\n  pieces: %s\n",
                     piece, whole.error.c_str(), pieces.error.c_str());
        std::abort();
    }
    return 0;
}
