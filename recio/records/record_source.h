// Where the input readers get their records from: a unit of the program, or a
// list of strings in tests. Readers never see files or descriptors.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

class record_source {
public:
    virtual ~record_source() = default;

    // The next input record, without its line terminator. `free_form` says
    // whether a free-form list statement asks: it then has every trailing CR
    // removed, otherwise only one. The view stays valid until the next call.
    // At the end of the input this does not return: it fails with 24.
    virtual std::string_view next_record(bool free_form) = 0;

    // The same, for a value that goes on past a record end (a quoted text or
    // a parenthesized pair still open): at the end of the input this fails
    // with `failure_at_end` (59) instead of 24.
    virtual std::string_view next_record_or_fail(bool free_form, int failure_at_end) = 0;

    // Ends the current statement with failure `number` (59, 64, 24, 41, ...),
    // reported for this source's unit. Does not return normally: the program
    // ends the process, a test source throws.
    [[noreturn]] virtual void fail(int number) = 0;

    // The same for a value that did not convert (64): `chars` are its
    // characters as they stand in the current record (a number, a repeat
    // form, a logical, a quoted text), for a source that names them.
    [[noreturn]] virtual void fail_at_value(int number, std::string_view chars) {
        (void)chars;
        fail(number);
        std::abort();  // not reached: fail does not return
    }

    // For a reader that takes many records at once: the rest of the input
    // from the next record on, as one block of bytes with its LFs (and CRs),
    // valid until take_block. Empty when the source cannot give it so (not a
    // regular file) or holds no more: the reader then reads record by record.
    virtual std::string_view rest_as_block() { return {}; }

    // Ends the use of the block. `bytes` of it were read, ending just after a
    // LF or at the block's end: the records they hold count as read, exactly
    // as if next_record had delivered them (the next record, and where results
    // written after them land, are the same). Zero takes nothing.
    virtual void take_block(std::size_t bytes) { (void)bytes; }
};
