// sumerr-compare --values: what reading a file of numbers gives, whatever its
// kind (a list of decimal numbers, a table, a NumPy array), and the reader
// the file's bytes are handed to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/arithmetic.h"

// --column: which column of a table or of a 2-D array is read.
struct values_column {
    std::int64_t number = 0;  // 1 for the first; 0 when picked by name, or not picked
    std::string name;         // a name of the table's header line, or ""
    bool given() const { return number > 0 || !name.empty(); }
};

struct values_list {
    std::vector<binary32> values;
    // The values in another format than binary32 (values_format), held in
    // binary64; `values` is empty.
    std::vector<double> format_values;
    // What was read differently from how it was most likely meant, or not at
    // all (a header skipped, a decimal comma, an array's values rounded):
    // each "line 1: ..." or a sentence about the file; written before
    // anything else, also when an error follows.
    std::vector<std::string> notes;
    // Empty when the file is read; otherwise why not, in words that follow
    // the file's name ("line 3: 'x' is not a number", "is a table of 2
    // columns ...", "holds no numbers"), and the exit status for it.
    std::string error;
    int status = 0;
};

// Takes the bytes of one file in order and makes the list of them.
class values_reader {
public:
    virtual ~values_reader() = default;
    // The next bytes of the file; `last` when none follow (the bytes may be
    // empty then). False once the reader needs nothing more: it has met what
    // ends the reading (an error), and nothing more is read.
    virtual bool take(std::string_view bytes, bool last) = 0;
    // After the last bytes, or after take returned false: the list, or why
    // there is none.
    virtual values_list finish() = 0;
};
