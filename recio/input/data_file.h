// The reading of the data file, the same for every program of this project:
// the control record, the count line, then the term array.
#pragma once

#include <cstdint>
#include <vector>

#include "base/arithmetic.h"
#include "base/decade.h"
#include "base/evaluation.h"
#include "recio/failure/allocate_array.h"
#include "recio/input/list_item.h"
#include "recio/input/parallel_list.h"
#include "recio/records/record_source.h"

enum class run_mode { data_list, harmonic, alternating };

// The largest data file sumerr reads: a data list of array_count_limit values
// and a series table of 9 decades, whose array of 10^9 terms is the last one
// allocate_array takes (a count above either is report 179).
inline constexpr std::int64_t data_list_limit = array_count_limit;
inline constexpr int series_decades_limit = 9;
static_assert(decade_end(series_decades_limit) <= array_count_limit &&
              decade_end(series_decades_limit + 1) > array_count_limit);

// The mode the control record selects: its first three characters compared
// exactly, with case significant, with arm/Arm/ARM (harmonic series) and
// alt/Alt/ALT (alternating series); anything else is a data list.
run_mode mode_of(const char* control);

// What the data file asks for.
struct data_request {
    run_mode mode = run_mode::data_list;
    std::int32_t n = 0;         // the count: of values, or of decades
    bool trace = false;         // the trace flag of the count line
    binary32* terms = nullptr;  // the term array, once read_terms has created it
    // A data list read on two threads: where its values stood (plain_list_place).
    bool plain_values = false;
    plain_list_place values_place{};
};

// Reads the control record (its first 80 characters) and then the count
// line, one free-form statement: the term count and the trace flag. Either
// stays 0 (false) when the line gives none (a null, a slash). A failure ends
// the process with the reader's report. `terms` is left empty.
data_request read_data_parameters(record_source& data);

// Below this many values a list is not worth a second thread.
inline constexpr std::int32_t list_parallel_minimum = 1 << 16;

// The values of a data list: max(count, 0) of them into terms (zeros), with
// the failures of one free-form statement of a binary32 array. Term by term:
// by the list reader, record by record, every element by its general scan
// (the reference). With shortcuts, from `parallel_from` values on, when
// every value is a plain number and the source gives its input as a block,
// on two threads (read_plain_list), which stores the same values and leaves
// the source where the list reader leaves it; otherwise by the list reader
// with its quick path. True when the two threads read them, with `place`
// (unless null) set.
bool read_list_values(record_source& data, binary32* terms, std::int32_t count, evaluation how,
                      plain_list_place* place = nullptr, std::int32_t parallel_from = list_parallel_minimum);

// Creates the term array with allocate_array (179 and 41 as for any array):
//  * a data list: max(n, 0) values, read with one free-form statement, which
//    fetches one record even when there are no values;
//  * a series table: 10^n values (none for n < 0; from 10 decades on a size
//    allocate_array refuses with 179), left zero: the rows come from one
//    pass that stores no term, so nothing else reads or writes it here.
// nullptr for an array of no element. A data list's values are read `how`
// (read_list_values).
void read_terms(record_source& data, data_request& request, evaluation how = evaluation::shortcuts);

// A data list's values, each converted from its characters by `conversion`
// instead of to binary32: the statement, the records it takes and every
// failure as read_terms's for the data list of `request` (the binary32 array
// is reserved as there, so 179 and 41 keep their meaning, and is never
// touched); the values in binary64, zero where a null or a slash leaves an
// element unchanged. Read record by record.
std::vector<double> read_converted_terms(record_source& data, const data_request& request,
                                         const value_conversion& conversion);

// read_data_parameters, then read_terms, nothing in between. (sumerr writes a
// series table's title and header between the two, so that a refused array
// is reported after them; it calls the two itself.)
data_request read_data_file(record_source& data, evaluation how = evaluation::shortcuts);
