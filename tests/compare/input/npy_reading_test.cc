// NumPy array files read from hand-made bytes: the header's literals as numpy
// writes them, every refusal with what was found, and the values as the bits
// store them (binary16 decoded exactly, binary32 taken bit for bit, binary64
// rounded once), in whatever pieces the bytes come.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/input/npy_header.h"
#include "compare/input/npy_values.h"
#include "support/npy_file.h"

namespace {

// Comparing bits instead of floats lets a NaN equal itself and tells -0.0f from 0.0f; a plain
// float comparison gets both wrong for these tests. The same function also makes the stored words
// that data_of lays out.
std::uint32_t bits32(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint64_t bits64(double v) { return std::bit_cast<std::uint64_t>(v); }

// The table varies what a header may legally vary: format versions 1 to 3, byte order, single or
// double quotes, the order of the keys, blanks, a trailing comma and the L suffix of Python 2
// integers. A shape with a zero in it is also a readable header; that such an array holds nothing
// to compare is found later, by the values reader.
TEST(NpyHeader, ReadsTheLiteralsNumpyWrites) {
    const struct {
        std::string dictionary;
        int major;
        npy_type type;
        bool big_endian;
        std::vector<std::int64_t> shape;
    } cases[] = {
        {dictionary("<f4", "(3,)"), 1, npy_type::float32, false, {3}},
        {dictionary(">f8", "(2, 3)"), 2, npy_type::float64, true, {2, 3}},
        {dictionary("<f2", "(0,)"), 3, npy_type::float16, false, {0}},
        {"{\"descr\":\"<f4\",\"column_major_order\":False,\"shape\":(5,)}", 1, npy_type::float32, false, {5}},
        {"{'shape': (7L, 2L), 'column_major_order': False, 'descr': '<f8'}", 1, npy_type::float64, false, {7, 2}},
        {"{'descr': '<f4', 'column_major_order': False, 'shape': (4, 1,), }", 1, npy_type::float32, false, {4, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dictionary);
        // The data is left empty, so the file ends exactly where its header does. That is why
        // bytes.size() can stand for the expected data_offset below.
        const std::string bytes = npy_file(c.dictionary, "", c.major);
        const npy_header_reading r = read_npy_header(bytes);
        // An assertion that ends the test, since the header fields below mean something only after
        // a successful reading; the problem text is printed to show why it was not one.
        ASSERT_EQ(r.result, npy_header_reading::outcome::read) << r.problem;
        EXPECT_EQ(r.header.major, c.major);
        EXPECT_EQ(r.header.type, c.type);
        EXPECT_EQ(r.header.big_endian, c.big_endian);
        EXPECT_EQ(r.header.shape, c.shape);
        EXPECT_EQ(r.header.data_offset, bytes.size());
        EXPECT_EQ(r.header.data_offset % 64, 0u);
        // Every shorter start asks for more, and for no more than the header.
        for (std::size_t n = 0; n < bytes.size(); n += 7) {
            // The starts grow in steps of 7 from no bytes at all, so cuts fall in the magic, the
            // length and the dictionary. The full size is left out by the loop's condition, as
            // that one would be a complete header.
            const npy_header_reading part = read_npy_header(std::string_view(bytes).substr(0, n));
            EXPECT_EQ(part.result, npy_header_reading::outcome::incomplete) << n;
            // A caller that collects bytes_needed bytes and tries again must get further each
            // time, so the number has to exceed what was given. The upper bound matters as well:
            // asking for more than the header would make a small but whole array look cut short.
            EXPECT_GT(part.bytes_needed, n);
            EXPECT_LE(part.bytes_needed, bytes.size());
        }
    }
}

TEST(NpyHeader, RefusesWithWhatWasFound) {
    std::string version4 = npy_file(dictionary("<f4", "(3,)"));
    // After the six magic bytes, byte 6 is the major version and byte 7 the minor one. Overwriting
    // a single byte of a good file makes the version the only reason for the refusal.
    version4[6] = 4;
    std::string version_minor = npy_file(dictionary("<f4", "(3,)"));
    version_minor[7] = 1;
    std::string long_header(npy_magic);
    // The length of version 2.0 is four bytes, low byte first: 01 00 01 00 is 1 + 65536 = 65537,
    // one more than the limit. The explicit 6 keeps the NULs in the string. No dictionary follows,
    // so the refusal must come from the length alone, without waiting for the bytes it announces.
    long_header += std::string("\x02\x00\x01\x00\x01\x00", 6);  // 2.0, 65537 bytes
    // The dtype refusals end with the same advice, so it is kept once and appended to what each of
    // those files was found to hold.
    const char* const types = ": float16, float32 and float64 arrays are read ('<f2', '<f4', '<f8', or '>' for big-endian)";
    // Some cases sit on an edge. 4611686018427387904 is 2^62, so the shape's product is 2^63, one
    // more than a signed 64-bit count can hold. In Python (3) is a number in parentheses and only
    // (3,) is a tuple. The last case holds control bytes and NULs, which the message must show
    // escaped.
    const struct {
        std::string bytes;
        std::string problem;
    } cases[] = {
        {version4, "is a NumPy array file of format version 4.0: versions 1.0, 2.0 and 3.0 are read"},
        {version_minor, "is a NumPy array file of format version 1.1: versions 1.0, 2.0 and 3.0 are read"},
        {long_header, "has a NumPy header of 65537 bytes, more than the 65536 read (an array of numbers needs about 128)"},
        {npy_file(dictionary("<i4", "(3,)")), std::string("holds values of dtype '<i4'") + types},
        {npy_file(dictionary("|u1", "(3,)")), std::string("holds values of dtype '|u1'") + types},
        {npy_file(dictionary("<c8", "(3,)")), std::string("holds values of dtype '<c8'") + types},
        {npy_file(dictionary("=f4", "(3,)")), std::string("holds values of dtype '=f4'") + types},
        {npy_file("{'descr': [('x', '<f4'), ('y', '<f4')], 'column_major_order': False, 'shape': (3,), }"),
         std::string("holds a structured array (its dtype is a list of fields)") + types},
        {npy_file(dictionary("<f4", "(2, 3)", "True")),
         "holds an array in column-major order: only C order is read (numpy.ascontiguousarray gives one)"},
        {npy_file(dictionary("<f4", "()")),
         "holds a 0-dimensional array, shape (): a 1-D array is read, or one column of a 2-D array"},
        {npy_file(dictionary("<f8", "(2, 3, 4)")),
         "holds a 3-dimensional array, shape (2, 3, 4): a 1-D array is read, or one column of a 2-D array"},
        {npy_file(dictionary("<f4", "(4611686018427387904, 2)")),
         "has a shape of more values than any file holds: (4611686018427387904, 2)"},
        {npy_file(dictionary("<f4", "(3)")),
         "has a malformed NumPy header: a 'shape' that is no tuple of whole numbers at ', }'"},
        {npy_file(dictionary("<f4", "(-3,)")),
         "has a malformed NumPy header: a 'shape' that is no tuple of whole numbers at '-3,), }'"},
        {npy_file("{'descr': '<f4', 'shape': (3,), }"), "has a malformed NumPy header: no memory-order entry at its end"},
        {npy_file("{'descr': '<f4', 'column_major_order': False, 'shape': (3,), 'shape': (3,)}"),
         "has a malformed NumPy header: 'shape' twice at ' (3,)}'"},
        {npy_file("{'descr': '<f4', 'column_major_order': False, 'shape': (3,), 'extra': 1}"),
         "has a malformed NumPy header: the key 'extra', which is none of 'descr', the memory-order entry and 'shape' at ' "
         "1}'"},
        {npy_file("{'descr': '<f4', 'column_major_order': 0, 'shape': (3,)}"),
         "has a malformed NumPy header: a memory-order entry that is neither True nor False at '0, 'shape': (3,)}'"},
        {npy_file("{'descr': '<f4', 'column_major_order': False, 'shape': (3,)} x"),
         "has a malformed NumPy header: text after the dictionary at 'x'"},
        {npy_file(std::string("\x1b[2J\0\0", 6)), "has a malformed NumPy header: no dictionary at '\\x1B[2J\\x00\\x00'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // The whole file is given at once, so the outcome must be refused and not incomplete, even
        // for the file that stops right after its length.
        const npy_header_reading r = read_npy_header(c.bytes);
        EXPECT_EQ(r.result, npy_header_reading::outcome::refused);
        EXPECT_EQ(r.problem, c.problem);
        // Status 59 goes with every refusal of a header, whether the file is malformed or a good
        // array of a kind that is not read.
        EXPECT_EQ(r.status, 59);
    }
}

// Makes the format a test asks for by name. For binary16 both flags stay false and the numbers
// describe it: 11 bits of precision, counting the implicit leading one, and exponents from -14 to
// 15, so the largest value is (2 - 2^-10) * 2^15 = 65504.
values_format format_named(const char* name) {
    values_format f;
    f.name = name;
    f.binary32 = std::strcmp(name, "binary32") == 0;
    f.binary64 = std::strcmp(name, "binary64") == 0;
    if (std::strcmp(name, "binary16") == 0) {
        f.precision = 11;
        f.min_exponent = -14;
        f.max_exponent = 15;
    }
    return f;
}

// What reading the whole file in pieces of `piece` bytes gives.
values_list read_in_pieces(const std::string& bytes, std::size_t piece, const values_format& format = {},
                           const values_column& column = {}) {
    // Plays the part of a stream: take() gets the bytes in order and returns false once it wants
    // no more, after which it is not called again. The empty last call with true marks the end of
    // the input, and finish() then gives the list or the error. A piece of 0 would never advance.
    npy_values_reader reader(format, column);
    bool more = true;
    for (std::size_t at = 0; more && at < bytes.size(); at += piece) more = reader.take(std::string_view(bytes).substr(at, piece), false);
    if (more) reader.take({}, true);
    return reader.finish();
}

TEST(NpyValues, TheBitsStored) {
    // binary16: the subnormals, the largest, the zeros and the infinities.
    const std::string half = npy_file(dictionary("<f2", "(7,)"),
                                      data_of<std::uint16_t>({0x0001, 0x03FF, 0x0400, 0x7BFF, 0x8000, 0x3C01, 0xFC00}));
    // The final true stores the words high byte first, which has to agree with the '>' of the
    // dtype.
    const std::string single = npy_file(dictionary(">f4", "(4,)"),
                                        data_of<std::uint32_t>({bits32(0.1f), bits32(-0.0f), 0x7FC12345u, 0x00000001u}, true));
    // 0x1.000001p0 is 1 + 2^-24, exactly halfway between 1 and the next binary32 value, 1 + 2^-23.
    const std::string wide = npy_file(dictionary("<f8", "(3,)"), data_of<std::uint64_t>({bits64(0.1), bits64(0.5), bits64(0x1.000001p0)}));
    // Pieces of 1 and 3 bytes cut through values of 2, 4 and 8 bytes; with 64 the header ends on a
    // piece's edge, since its length is a multiple of 64; the last size gives the file in one go.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{1} << 20}) {
        SCOPED_TRACE(piece);
        const values_list h = read_in_pieces(half, piece);
        ASSERT_EQ(h.error, "");
        EXPECT_EQ(h.values, (std::vector<binary32>{0x1p-24f, 0x3FFp-24f, 0x1p-14f, 65504.0f, -0.0f, 0x1.004p0f, -INFINITY}));
        // The comparison of the lists takes -0.0f and 0.0f as equal, so the sign of the zero needs
        // its own check.
        EXPECT_TRUE(std::signbit(h.values[4]));
        // Every binary16 value is also a binary32 value, so nothing can change, yet the note is
        // still given and says so.
        EXPECT_EQ(h.notes, std::vector<std::string>{"holds float16 values, each rounded once to binary32 (to nearest, ties to even): 0 of 7 changed"});
        const values_list s = read_in_pieces(single, piece);
        ASSERT_EQ(s.values.size(), 4u);
        EXPECT_EQ(bits32(s.values[0]), bits32(0.1f));
        EXPECT_EQ(bits32(s.values[1]), 0x80000000u);
        EXPECT_EQ(bits32(s.values[2]), 0x7FC12345u);  // a NaN's payload as it is
        EXPECT_EQ(bits32(s.values[3]), 1u);
        // float32 values are taken as they are, so there is no rounding to report.
        EXPECT_TRUE(s.notes.empty());
        const values_list w = read_in_pieces(wide, piece);
        EXPECT_EQ(w.values, (std::vector<binary32>{0.1f, 0.5f, 1.0f}));  // 1 + 2^-24 is a tie: to even
        // 0.1 and the tie change; 0.5 is exact in both formats, hence 2 of 3.
        EXPECT_EQ(w.notes, std::vector<std::string>{"holds float64 values, each rounded once to binary32 (to nearest, ties to even): 2 of 3 changed"});
        // In binary64 the same values as they are; in binary16 rounded once.
        EXPECT_EQ(read_in_pieces(wide, piece, format_named("binary64")).format_values,
                  (std::vector<double>{0.1, 0.5, 0x1.000001p0}));
        // 0.1 is 0x1.99999...p-4. With 11 bits the fraction keeps 10 of them, 1001100110, and what
        // is cut off is below half a step, so it rounds down to 0x1.998p-4.
        EXPECT_EQ(read_in_pieces(wide, piece, format_named("binary16")).format_values,
                  (std::vector<double>{0x1.998p-4, 0.5, 1.0}));
    }
}

TEST(NpyValues, ColumnsOfATwoDimensionalArray) {
    // Rows are stored one after the other: 1 10, 2 20, 3 30. Column 2 is therefore every second
    // value, and pieces of 5 bytes cut through the 4-byte values while the reader keeps track of
    // the column.
    const std::string bytes = npy_file(dictionary("<f4", "(3, 2)"),
                                       data_of<std::uint32_t>({bits32(1), bits32(10), bits32(2), bits32(20), bits32(3), bits32(30)}));
    EXPECT_EQ(read_in_pieces(bytes, 5, {}, {2, ""}).values, (std::vector<binary32>{10, 20, 30}));
    EXPECT_EQ(read_in_pieces(bytes, 5, {}, {1, ""}).values, (std::vector<binary32>{1, 2, 3}));
    const std::string one_column = npy_file(dictionary("<f4", "(2, 1)"), data_of<std::uint32_t>({bits32(4), bits32(5)}));
    // With a single column there is nothing to choose, so a 2-D array of shape (2, 1) is read like
    // a list, without a pick.
    EXPECT_EQ(read_in_pieces(one_column, 64).values, (std::vector<binary32>{4, 5}));
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t column;
        const char* column_name;
        std::string error;
    } refused[] = {
        {"no column", bytes, 0, "",
         "holds a 2-D array of float32 values, shape (3, 2) (2 columns): pick one with --column K (K from 1 to 2)"},
        {"beyond", bytes, 3, "", "holds a 2-D array of float32 values, shape (3, 2): --column 3 is beyond its 2 columns"},
        {"a name", bytes, 0, "x",
         "holds a 2-D array of float32 values, shape (3, 2), whose columns have no names: --column K picks one by its "
         "number (K from 1 to 2)"},
        {"1-D", npy_file(dictionary("<f4", "(1,)"), data_of<std::uint32_t>({0})), 1, "",
         "holds a 1-D array of float32 values, shape (1,): --column picks a column of a 2-D array"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const values_list list = read_in_pieces(r.bytes, 64, {}, {r.column, r.column_name});
        EXPECT_EQ(list.error, r.error);
        // Status 2 is for a pick that is missing or does not fit the array; the files themselves
        // are well formed.
        EXPECT_EQ(list.status, 2);
    }
}

TEST(NpyValues, FilesThatAreNoWholeArray) {
    // The data is 24 bytes. Cutting off 3 leaves 21, which are 2 whole values and 5 bytes of the
    // third, hence "2 of the 3" in the message.
    const std::string three = npy_file(dictionary("<f8", "(3,)"), data_of<std::uint64_t>({bits64(1), bits64(2), bits64(3)}));
    const std::string two_by_two =
        npy_file(dictionary("<f8", "(2, 2)"), data_of<std::uint64_t>({bits64(1), bits64(1e39), bits64(2), bits64(1e39)}));
    // What a cut header reports depends on how much is known. With 9 bytes only the 10 up to the
    // end of the length can be asked for (6 magic, 2 version, 2 length); with 40 the length has
    // been read and the full 128 are known.
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t column;
        int status;
        std::string error;
    } cases[] = {
        {"cut in the data", three.substr(0, three.size() - 3), 0, 24,
         "ends after 2 of the 3 values of its shape (3,): the file is cut short"},
        {"cut in the header", three.substr(0, 40), 0, 24, "ends inside its NumPy header, after 40 bytes of 128 or more"},
        {"cut in the length", three.substr(0, 9), 0, 24, "ends inside its NumPy header, after 9 bytes of 10 or more"},
        {"bytes after the array", three + "\n", 0, 59, "has bytes after the 3 values of its shape (3,): it is no single array"},
        {"two arrays", three + three, 0, 59, "has bytes after the 3 values of its shape (3,): it is no single array"},
        {"beyond binary32", two_by_two, 2, 64, "row 1, column 2: 1e+39 is beyond the range of binary32"},
        {"no values", npy_file(dictionary("<f4", "(0,)")), 0, 24, "holds no numbers: nothing to compare"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages count bytes and values of the file, so they must not depend on where the
        // pieces end.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
            const values_list r = read_in_pieces(c.bytes, piece, {}, {c.column, ""});
            EXPECT_EQ(r.error, c.error) << "pieces of " << piece;
            EXPECT_EQ(r.status, c.status);
        }
    }
    // A float32 NaN read as binary32 keeps its bits, as tested above, but with binary64 asked for
    // a NaN is an error. In a 1-D array the place is given as "value 2", not as a row and a
    // column.
    const values_list nan = read_in_pieces(npy_file(dictionary("<f8", "(2,)"), data_of<std::uint64_t>({bits64(1), bits64(NAN)})), 64,
                                           format_named("binary64"));
    EXPECT_EQ(nan.error, "value 2: nan is no finite number of binary64");
    EXPECT_EQ(nan.status, 64);
}

}  // namespace
