// A data list of plain numbers read on two threads. The values of a binary32
// array usually stand as plain numbers separated by blanks and record ends;
// then the records can be cut in two at a record end and each part converted
// on a thread of its own. Anything else (a comma, a slash, a null, a repeat
// count, a quote, a pair, a word, a value that does not convert, too few
// values) is left to the list reader, which reads the same input again record
// by record and reports what it finds there, exactly as without this path.
#pragma once

#include <cstddef>

#include "base/arithmetic.h"
#include "recio/records/record_source.h"

// Where the values stood in the block read_plain_list was given (the input
// from the values' first record to its end): `rest` bytes in all, the n-th
// value ending `length` bytes into it. A reader of the same file's text can
// tell from it which of its bytes hold the n values, without reading them.
struct plain_list_place {
    std::size_t rest = 0;
    std::size_t length = 0;
};

// Reads `n` values into terms[0..n-1], which hold zeros (as allocate_array
// gives them), as one list statement of a binary32 array would from the next
// record on, when every one of the n values is a plain number (a sign, digits,
// a point, an exponent) ended by a blank or its record's end. Then the records
// up to the one holding the n-th value count as read, as the list reader
// leaves them (the rest of that record is dropped), and it returns true.
// Otherwise nothing is read, terms hold zeros again, and it returns false.
// The source must give its input as a block (rest_as_block); `use_thread`
// false runs both parts on this thread, one after the other. When it returns
// true, `place` (unless null) tells where the values stood.
bool read_plain_list(record_source& source, binary32* terms, std::size_t n, bool use_thread,
                     plain_list_place* place = nullptr);
