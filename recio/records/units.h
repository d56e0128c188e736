// The three units of the program (data file, console input, console output)
// and the record streams over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::int32_t data_file_unit = 1;
inline constexpr std::int32_t console_input_unit = -4;
inline constexpr std::int32_t console_output_unit = -1;

// Connects the data file under the name typed for it (the 260-character,
// blank-padded value): an existing file opened for reading and writing (or
// for reading only, if that is all it allows), or a console device. Ends the
// process with a report when it cannot.
void open_data_file(std::string_view typed_name);

// Connects the data file under a name given as written (on the command
// line): no blanks trimmed, no length limit, and always a file (con.dat,
// err and user open files of those names; the console names select the
// console only when typed). Otherwise as open_data_file.
void open_data_file_as_written(std::string_view name);

// Connects the data file for reading only, for a program that never writes
// it: the file `name` as given (a console device name selects that device,
// as for open_data_file), never created, truncated, locked or written; every
// write statement on it fails with 47. The name kept for failure texts and
// the failures of the open are those of open_data_file.
void open_data_file_read_only(std::string_view name);

// The next input record of `unit`, without its LF and without the CR before
// it (every trailing CR for a free-form statement). Valid until the next call
// for the unit. At the end of the input, or when reading fails, the process
// ends with a report.
std::string_view get_record(std::int32_t unit, bool free_form, std::uint16_t failure_at_end = 24);

// The input of `unit` from the next record on, mapped as one block, when
// the unit reads a regular file other than standard input; empty otherwise.
// Valid until take_unread_input, which every call must be followed by.
std::string_view map_unread_input(std::int32_t unit);

// Unmaps the block; `bytes` of it (ending just after a LF or at its end) were
// read as records: the unit then stands where reading them record by record
// would have left it.
void take_unread_input(std::int32_t unit, std::size_t bytes);

// Starts a write statement on `unit`: connects the console output at its
// first use, refuses a read-only unit (47), gives back what was read ahead so
// that the first record lands right after the last record read, and begins an
// empty output record.
void begin_write_statement(std::int32_t unit);

// Places `chars` from 0-based column `at` of the output record in progress,
// which grows as needed (66 when it cannot); the record's length becomes
// at + chars.size().
void place_in_record(std::int32_t unit, std::size_t at, std::string_view chars);

// The output record in progress will be written without its CR LF.
void mark_no_advance(std::int32_t unit);

// Hands the output record in progress to the system in one write, with CR LF
// unless marked, and begins a new empty one. The first record written to a
// file cuts the file right after itself.
void put_record(std::int32_t unit);

// Gives back the bytes read ahead of the records delivered and empties the
// record buffer.
void release_read_ahead(std::int32_t unit);

// Closes every connected unit; the standard descriptors stay open.
void close_all_units();

// Ends the statement in progress on `unit` with failure `number`, reported
// with the unit's number and name and, when not 0, the errno value it saved.
[[noreturn]] void fail_unit(std::int32_t unit, std::uint16_t number, int system_error = 0);
