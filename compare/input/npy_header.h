// The header of a NumPy array file (.npy): the magic string, the format
// version, the header's length and the header itself, a Python dictionary
// literal of three entries: the dtype ('descr': '<f4'), whether the array
// is stored column by column (a key ending in '_order': False) and the
// shape ('shape': (10,)), padded with blanks and ended by a line end. Read from the bytes alone,
// without Python: only the literals numpy writes there are taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view npy_magic = "\x93NUMPY";

// The arrays read: binary floating-point numbers of one of three widths.
enum class npy_type { float16, float32, float64 };

struct npy_header {
    int major = 0;  // the format version, 1.0 to 3.0
    int minor = 0;
    npy_type type = npy_type::float32;
    const char* type_name = "float32";
    std::size_t item_size = 4;  // bytes of one value
    bool big_endian = false;
    std::vector<std::int64_t> shape;  // one or two lengths (C order)
    std::uint64_t count = 0;          // the values the shape holds
    std::size_t data_offset = 0;      // where the values begin
};

struct npy_header_reading {
    enum class outcome {
        incomplete,  // the bytes end before the header does: bytes_needed are needed
        read,        // `header` is an array this program reads
        refused,     // `problem` says what was found, `status` is the exit status
    };
    outcome result = outcome::incomplete;
    std::size_t bytes_needed = 0;
    npy_header header;
    std::string problem;  // words that follow the file's name
    int status = 0;
};

// Reads the header from the first bytes of a file that begins with the magic
// string. Refused: another format version than 1.0, 2.0 or 3.0, a header of
// more than npy_header_max bytes, a dictionary that is no literal numpy
// writes (other keys, a key twice or missing, a shape that is no tuple of
// whole numbers), a dtype other than float16, float32 or float64 (little- or
// big-endian), column-major order, or an array of other than one or two
// dimensions; each with what was found. A header read only says what the
// data should be: whether the file holds it is for the reader of the data.
npy_header_reading read_npy_header(std::string_view start);

// A header longer than this is refused: an array of numbers needs about 128
// bytes (numpy itself refuses more than 10000 unless told otherwise), and a
// stream is never held in memory for one.
inline constexpr std::size_t npy_header_max = 65536;

// "(2, 3)": a shape as Python writes it.
std::string shape_text(const std::vector<std::int64_t>& shape);
