// What a sumerr data file says that sumerr will read differently from what
// its writer most likely meant: each such hazard gets a note, so that a
// silent wrong answer is seen before sumerr writes its results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/evaluation.h"
#include "recio/input/parallel_list.h"

// What reading the data file learned when its list was read as plain numbers
// on two threads: `count` values, standing at `place` in the file. Their text
// holds no hazard, so the notes need not read it again.
struct plain_values_read {
    std::int64_t count = 0;
    plain_list_place place{};
};

// Notes for the data file's bytes, each "line L: ..." naming the line and
// what sumerr will do; none for a file sumerr reads as written. The hazards:
//  * the title reads like a series but is a data list for sumerr: a UTF-8
//    byte-order mark or blanks before Arm/Alt, or words of a series
//    ("Harmonic series") without Arm or Alt as its first three characters;
//  * the title begins with Arm or Alt, so sumerr computes a series table over
//    everything after the count line, but it plainly means something else:
//    its first word names no series ("ARMA residuals", "Alternative ...",
//    "Army"), or values follow the count line;
//  * for a data list: text after the trace flag on the count line (skipped),
//    a decimal comma ("1,5" is two values), a fraction ("1/3": the slash ends
//    the list), more values than the count (the rest is replaced by results).
// With `values` (the same file's reading), the same notes, sooner. `how`:
// the decimal conversion's path, the same notes either way.
std::vector<std::string> hazard_notes(std::string_view file, const plain_values_read* values = nullptr,
                                      evaluation how = evaluation::shortcuts);

// The list items from line 3 on, counted as the notes count them (fields
// between blanks and commas, a null between two commas, r*value as r
// items), up to a slash or a line that is no list of values.
std::int64_t list_items_after_count_line(std::string_view file, evaluation how = evaluation::shortcuts);
