// The scan state of a free-form list statement: one per unit, reset at the
// start of every statement and carried across its item calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/arithmetic.h"
#include "base/evaluation.h"

// The characters of a text value: at most this many, in a buffer one larger.
inline constexpr std::size_t token_capacity = 2049;
inline constexpr std::size_t token_buffer_size = token_capacity + 1;

enum class value_form : std::uint8_t {
    null,     // leaves the item unchanged
    logical,  // `truth`
    integer,  // numeric, neither point nor exponent letter: `chars`
    real,     // numeric otherwise: `chars`
    text,     // quoted or unquoted, in the token buffer: `chars`
    pair,     // parenthesized pair, its first component converted: `pair_value`
};

// One value as found in the input. Numeric characters point into the
// current record (a numeric value never spans records, and no record is
// fetched while its repeats are pending); text points into the token buffer.
struct scanned_value {
    value_form form = value_form::null;
    const char* chars = nullptr;
    std::size_t length = 0;
    bool truth = false;
    double pair_value = 0.0;  // as stored: a binary32 one widened, exactly
};

struct free_deleter {
    void operator()(char* p) const { std::free(p); }
};

struct list_scan_state {
    // The current record and the cursor: record_begin <= next <= record_end.
    const char* record_begin = nullptr;
    const char* next = nullptr;
    const char* record_end = nullptr;

    // Where the current value began: in the current record, or at its start
    // when the value went on past a record end. Only to name a value that
    // does not convert (record_source::fail_at_value).
    const char* value_begin = nullptr;

    scanned_value value;           // the current value (the general way's; a plain
                                   // number taken in one step is not kept here)
    std::int32_t repeat_pending = 0;
    scanned_value repeated_value;  // the value the pending count repeats

    std::unique_ptr<char, free_deleter> token_buffer;

    bool slash_seen = false;          // a slash has ended the list
    bool separator_taken = false;     // a comma separated the previous value
    bool record_end_crossed = false;  // a record end passed while looking for this value
    bool new_record = false;          // fetched, and since then nothing transferred, no comma taken
    bool nonblank_seen = false;       // a non-blank character met in this statement
    int status = 0;                   // the first failure, 0 while there is none

    // Settings, kept from one statement to the next:
    // where the token buffer comes from (a test may make it fail);
    void* (*obtain_buffer)(std::size_t) = [](std::size_t n) { return std::malloc(n); };
    // with shortcuts, a plain number for a binary32 element is taken in one
    // step instead of by the general scan, and converted by the conversion's
    // own shortcut; term_by_term, the general scan takes every element and
    // the conversion's exact path every number (the same values, failures
    // and records: the tests and the fuzz target compare the two).
    evaluation how = evaluation::shortcuts;
};
