// sumerr-compare --values on a NumPy array file (.npy): the binary numbers it
// stores, as they are, not through any decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compare/input/decimal_in_format.h"
#include "compare/input/npy_header.h"
#include "compare/input/values_list.h"
#include "compare/input/values_sink.h"

// The reading of an array file as its bytes come: the header
// (npy_header.h), then the values, in C order. A 1-D array is read whole;
// of a 2-D array the column --column K picks (a single column without it). A
// float32 array is taken exactly in binary32; every other array's values
// are rounded once to the format summed in (exactly, where they are values
// of it), with a note that says so and how many changed. Refused: a header
// that is not read (npy_header.h, status 59), a file that ends before its
// header or its values do (24), bytes after the values (59), a 2-D array of
// several columns without --column, or a column it has not (2).
class npy_values_reader final : public values_reader {
public:
    npy_values_reader(const values_format& format, const values_column& column) : sink_(format), column_(column) {}

    bool take(std::string_view bytes, bool last) override;
    values_list finish() override;

private:
    bool start(const npy_header& header);
    bool values(std::string_view bytes);
    bool value(const unsigned char* item);
    bool fail(std::string error, int status);
    std::string place(std::uint64_t item) const;

    values_sink sink_;
    values_column column_;
    std::string head_;  // the header's bytes while it comes in parts
    bool header_read_ = false;
    npy_header header_;
    std::uint64_t columns_ = 1;
    std::uint64_t picked_ = 0;  // the column read, from 0
    std::uint64_t items_ = 0;   // the array's values passed so far
    std::uint64_t surplus_ = 0;  // bytes after the last value
    unsigned char partial_[8] = {};
    std::size_t partial_size_ = 0;
    bool stopped_ = false;
    std::string error_;
    int status_ = 0;
};
