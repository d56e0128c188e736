// NumPy array files made byte by byte, as numpy lays them out, for tests
// that read them without numpy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare/input/npy_header.h"

// A file as numpy lays it out: the magic string, the version, the header's
// length (2 bytes in 1.0, 4 later), the dictionary padded with blanks and a
// line end to a multiple of 64 bytes, then the data.
inline std::string npy_file(const std::string& dictionary, const std::string& data = "", int major = 1) {
    const std::size_t prefix = 8 + (major == 1 ? 2 : 4);
    std::string header = dictionary;
    while ((prefix + header.size() + 1) % 64 != 0) header += ' ';
    header += '\n';
    std::string r(npy_magic);
    r += static_cast<char>(major);
    r += '\0';
    for (std::size_t i = 0; i < prefix - 8; ++i) r += static_cast<char>(header.size() >> (8 * i) & 0xFF);
    return r + header + data;
}

// The memory-order entry's key: the reader takes any key ending in
// "_order" for it, as numpy's own does.
inline std::string dictionary(const std::string& descr, const std::string& shape, const char* column_major = "False") {
    return "{'descr': '" + descr + "', 'column_major_order': " + column_major + ", 'shape': " + shape + ", }";
}

// The bytes of values of a binary type, little- or big-endian.
template <typename Bits>
std::string data_of(const std::vector<Bits>& values, bool big_endian = false) {
    std::string r;
    for (const Bits v : values) {
        for (std::size_t i = 0; i < sizeof v; ++i) {
            const std::size_t byte = big_endian ? sizeof v - 1 - i : i;
            r += static_cast<char>(v >> (8 * byte) & 0xFF);
        }
    }
    return r;
}
