// Where the input readers get their records from: a unit of the program, or a
// list of strings in tests. Readers never see files or descriptors.
#pragma once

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
};
