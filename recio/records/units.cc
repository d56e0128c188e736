#include "recio/records/units.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "recio/records/data_file_name.h"
#include "recio/failure/failure_report.h"
#include "recio/failure/message_catalogue.h"
#include "recio/failure/process_end.h"
#include "recio/failure/processor_exception.h"
#include "recio/platform/files.h"
#include "recio/platform/mapped_file.h"

namespace {

constexpr std::size_t record_buffer_size = 8192;
// Records are sized after the classic print line of 132 columns. An output
// record begins with room for such a line and the carriage-control column
// that record output has always reserved in front of it (the program writes
// that column as data); longer records grow the area.
constexpr std::size_t print_line_columns = 132;
constexpr std::size_t output_area_size = print_line_columns + 1;
constexpr std::size_t output_area_growth = 512;
// A standard input that is a regular file is read in requests of one such
// line with its CR LF, so that a typed-in line usually comes in one request
// and little has to be given back. While a line is longer the request
// doubles, up to one transfer.
constexpr std::size_t standard_input_request = print_line_columns + 2;
static_assert(standard_input_request <= max_transfer_bytes);

struct unit_record {
    std::int32_t number;
    std::string name;
    // Set by the main thread, cleared also by the console-event thread that
    // ends the process (close_unit): atomic, so that the one who clears it
    // sees the descriptors set before it.
    std::atomic<bool> connected = false;
    int read_fd = -1;
    int write_fd = -1;
    bool read_only = false;
    file_kind read_kind = file_kind::other;
    // Writes go to a regular file, which can be cut.
    bool writes_regular_file = false;
    bool pending_truncation = false;

    // Input: the record buffer holds the current record, then the read-ahead
    // from `next` to `filled`.
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t next = 0;
    std::size_t filled = 0;
    bool read_ahead_present = false;

    // Output: the record in progress.
    char* out = nullptr;
    std::size_t out_capacity = 0;
    std::size_t out_length = 0;
    bool no_advance = false;
    // The last record written ended without CR LF: its line is still open.
    bool line_open = false;

    bool reads_standard_input() const { return read_fd == standard_input_fd; }
    bool seekable() const { return read_kind == file_kind::regular; }
    std::size_t read_ahead() const { return filled - next; }
};

unit_record data_file{data_file_unit, {}};
unit_record console_input{console_input_unit, "CONIN$"};
unit_record console_output{console_output_unit, "CONOUT$"};

unit_record& unit_of(std::int32_t number) {
    switch (number) {
        case data_file_unit: return data_file;
        case console_input_unit: return console_input;
        case console_output_unit: return console_output;
        default: std::abort();  // the program has no other unit
    }
}

[[noreturn]] void fail(unit_record& u, std::uint16_t number, int system_error = 0) {
    fail_unit(u.number, number, system_error);
}

// Connects `u` once its kind, whether it writes a regular file and whether
// the first record cuts are set.
void connect_known(unit_record& u, int read_fd, int write_fd, bool read_only) {
    u.read_fd = read_fd;
    u.write_fd = write_fd;
    u.read_only = read_only;
    // Buffers a closed connection of this unit left are released here, not
    // when it closed (see close_unit).
    std::free(u.buffer);
    std::free(u.out);
    u.buffer = static_cast<char*>(std::malloc(record_buffer_size));
    u.out = static_cast<char*>(std::malloc(output_area_size));
    if (u.buffer == nullptr || u.out == nullptr) report_statement_failure(msg::no_memory);
    u.capacity = record_buffer_size;
    u.out_capacity = output_area_size;
    u.next = u.filled = u.out_length = 0;
    u.connected = true;
    set_unit_closer(close_all_units);
}

// A unit on the standard streams: what they are is asked of the system.
void connect(unit_record& u, int read_fd, int write_fd, bool read_only) {
    u.read_kind = read_fd >= 0 ? kind_of(read_fd) : file_kind::closed;
    u.writes_regular_file = write_fd >= 0 && kind_of(write_fd) == file_kind::regular;
    // A file opened for appending (a standard output given with >>) takes
    // every record at its end: there is nothing after the records to cut.
    u.pending_truncation = u.writes_regular_file && !appends(write_fd);
    connect_known(u, read_fd, write_fd, read_only);
}

// A unit on a regular file the program opened itself (never for appending).
void connect_regular_file(unit_record& u, int read_fd, int write_fd, bool read_only) {
    u.read_kind = file_kind::regular;
    u.writes_regular_file = write_fd >= 0;
    u.pending_truncation = u.writes_regular_file;
    connect_known(u, read_fd, write_fd, read_only);
}

// The console units connect at their first use. The data file has been
// connected by open_data_file; a statement on it before that finds no file.
void connect_for_statement(unit_record& u, std::uint16_t failure) {
    if (u.connected) return;
    if (u.number == data_file_unit) fail(u, failure, descriptor_not_open_error());
    if (u.number == console_input_unit) {
        connect(u, standard_input_fd, -1, true);
    } else {
        connect(u, -1, standard_output_fd, false);
    }
}

// What a refused open becomes: the failure number, and whether the
// system's text for the refusal is worth showing.
struct refusal_report {
    std::uint16_t number;
    bool with_system_text;
};

refusal_report report_of(open_refusal refusal) {
    switch (refusal) {
        case open_refusal::not_found: return {msg::file_not_found, false};
        case open_refusal::access_denied: return {msg::permission_denied, false};
        case open_refusal::no_such_device: return {msg::no_such_device, false};
        case open_refusal::bad_name: return {msg::bad_file_name, false};
        case open_refusal::too_many_open_files: return {msg::open_failure, false};
        // No errno value says "not a regular file": the report alone.
        case open_refusal::device: return {msg::open_failure, false};
        case open_refusal::other: break;
    }
    return {msg::open_failure, true};
}

void grow_record_buffer(unit_record& u) {
    const std::size_t bigger = u.capacity * 2;
    char* grown = bigger > u.capacity ? static_cast<char*>(std::realloc(u.buffer, bigger)) : nullptr;
    if (grown == nullptr) fail(u, msg::no_buffer_memory);
    u.buffer = grown;
    u.capacity = bigger;
}

// A read that returns less than asked for ends the input line on a terminal
// (end of input typed mid-line). On a pipe it only means that more is yet to
// come, and on a regular file too: network and user-space file systems, and
// a writer working on the file at the same time, return less than asked
// before the end. A regular file's line ends only at a LF or at a read of 0
// bytes.
bool short_read_ends_line(const unit_record& u) { return u.read_kind == file_kind::terminal; }

// The size of the next read: the free space (at most one transfer, so that a
// full read is never mistaken for a short one), but on standard input small
// requests for a regular file and single bytes for a pipe, so that nothing
// after the line is consumed.
std::size_t request_size(const unit_record& u, std::size_t standard_input_ask) {
    const std::size_t room = std::min(u.capacity - u.filled, max_transfer_bytes);
    if (!u.reads_standard_input() || u.read_kind == file_kind::terminal) return room;
    if (u.read_kind == file_kind::regular) return std::min(room, standard_input_ask);
    return 1;
}

// Ends the bytes waiting in the buffer with a LF of our own: the final line
// of an input that does not end with a LF.
std::size_t supply_line_feed(unit_record& u) {
    if (u.filled == u.capacity) grow_record_buffer(u);
    u.buffer[u.filled++] = '\n';
    return u.filled - 1;
}

// Reads until the buffer holds a LF; returns its index. What was left of the
// read-ahead (the start of a line) moves to the front first.
std::size_t read_line(unit_record& u, std::uint16_t failure_at_end) {
    std::memmove(u.buffer, u.buffer + u.next, u.read_ahead());
    u.filled = u.read_ahead();
    u.next = 0;
    std::size_t standard_input_ask = standard_input_request;
    for (;;) {
        if (u.filled == u.capacity) grow_record_buffer(u);
        const std::size_t ask = request_size(u, standard_input_ask);
        int error = 0;
        const ssize_t n = read_some(u.read_fd, u.buffer + u.filled, ask, error);
        if (n < 0) fail(u, msg::read_error, error);
        if (n == 0) {
            if (u.filled == 0) fail(u, failure_at_end);
            return supply_line_feed(u);
        }
        const auto got = static_cast<std::size_t>(n);
        const void* lf = std::memchr(u.buffer + u.filled, '\n', got);
        u.filled += got;
        if (lf != nullptr) return static_cast<std::size_t>(static_cast<const char*>(lf) - u.buffer);
        if (got < ask && short_read_ends_line(u)) return supply_line_feed(u);
        standard_input_ask = std::min(standard_input_ask * 2, max_transfer_bytes);
    }
}

void reserve_output(unit_record& u, std::size_t length) {
    // Room for the record and its CR LF.
    const std::size_t needed = length + 2;
    if (needed <= u.out_capacity) return;
    const std::size_t bigger = std::max(needed, u.out_capacity + output_area_growth);
    char* grown = static_cast<char*>(std::realloc(u.out, bigger));
    if (grown == nullptr) fail(u, msg::record_overflow);
    u.out = grown;
    u.out_capacity = bigger;
}

// The first record cuts off what follows the records read (the results of
// an earlier run) before it is written, so that the file never holds new
// inputs followed by old results, whenever the run ends. A record the system
// takes only in part (disk full, file size limit) is taken back: the file
// ends with the last whole record.
bool write_record(unit_record& u, std::size_t size, int& error) {
    if (u.pending_truncation) {
        u.pending_truncation = false;
        if (!cut_here(u.write_fd, error)) return false;
    }
    std::size_t written = 0;
    if (write_all(u.write_fd, u.out, size, error, &written)) return true;
    // The cut-back is tried once (interruptions aside). When it fails too,
    // the write's own error is the one reported (38): it is the cause, and
    // the file then ends in the part of the record the system took, the only
    // case in which a data file can end in part of a record.
    if (u.writes_regular_file && written > 0) {
        int ignored = 0;
        take_back(u.write_fd, written, ignored);
    }
    return false;
}

void close_unit(unit_record& u) {
    if (!u.connected.exchange(false)) return;
    // The buffers stay until the unit connects again: units are closed at the
    // end of the process also by a console event, on its own thread, while
    // the main thread may still be filling a record or reading into them.
    for (const int fd : {u.read_fd, u.write_fd}) {
        if (fd <= standard_error_fd) continue;
        int error = 0;
        if (!close_file(fd, error)) report_io_failure(msg::close_error, u.number, u.name.c_str(), error);
        if (u.read_fd == u.write_fd) break;
    }
}

}  // namespace

namespace {

// Connects the data file under its prepared name: a console device, or the
// file opened for reading and writing.
void open_prepared(prepared_name prepared) {
    unit_record& u = data_file;
    u.name = std::move(prepared.name);

    switch (prepared.device) {
        case console_device::console: connect(u, standard_input_fd, standard_output_fd, false); return;
        case console_device::console_input: connect(u, standard_input_fd, standard_input_fd, false); return;
        case console_device::console_output: connect(u, standard_output_fd, standard_output_fd, false); return;
        case console_device::error_output: connect(u, standard_error_fd, standard_error_fd, false); return;
        case console_device::none: break;
    }
    const opened_file file = open_existing(prepared.open_as.c_str());
    if (file.fd < 0) {
        const refusal_report report = report_of(file.refusal);
        fail(u, report.number, report.with_system_text ? file.error : 0);
    }
    // open_existing hands out regular files only, opened without O_APPEND:
    // nothing needs asking again (and a failing fstat cannot be mistaken for
    // "not a regular file", which would leave the old lines uncut).
    connect_regular_file(u, file.fd, file.fd, file.read_only);
}

}  // namespace

void open_data_file(std::string_view typed_name) {
    char cwd[full_path_limit + 1];
    const std::string_view current = current_directory(cwd, sizeof cwd) ? std::string_view(cwd) : "";
    open_prepared(prepare_data_file_name(typed_name, current));
}

void open_data_file_as_written(std::string_view name) {
    char cwd[full_path_limit + 1];
    const std::string_view current = current_directory(cwd, sizeof cwd) ? std::string_view(cwd) : "";
    open_prepared(prepare_data_file_name_as_written(name, current));
}

void open_data_file_read_only(std::string_view name) {
    char cwd[full_path_limit + 1];
    const std::string_view current = current_directory(cwd, sizeof cwd) ? std::string_view(cwd) : "";
    prepared_name prepared = prepare_data_file_name(name, current);
    unit_record& u = data_file;
    u.name = std::move(prepared.name);

    switch (prepared.device) {
        case console_device::console:
        case console_device::console_input: connect(u, standard_input_fd, -1, true); return;
        case console_device::console_output: connect(u, standard_output_fd, -1, true); return;
        case console_device::error_output: connect(u, standard_error_fd, -1, true); return;
        case console_device::none: break;
    }
    const opened_file file = open_read_only(std::string(name).c_str());
    if (file.fd < 0) {
        const refusal_report report = report_of(file.refusal);
        fail(u, report.number, report.with_system_text ? file.error : 0);
    }
    connect_regular_file(u, file.fd, -1, true);
}

std::string_view get_record(std::int32_t unit, bool free_form, std::uint16_t failure_at_end) {
    unit_record& u = unit_of(unit);
    connect_for_statement(u, msg::read_error);

    std::size_t lf = 0;
    const void* waiting = u.read_ahead_present ? std::memchr(u.buffer + u.next, '\n', u.read_ahead()) : nullptr;
    if (waiting != nullptr) {
        lf = static_cast<std::size_t>(static_cast<const char*>(waiting) - u.buffer);
    } else {
        lf = read_line(u, failure_at_end);
    }
    const std::size_t start = u.next;
    std::size_t end = lf;
    u.next = lf + 1;
    u.read_ahead_present = true;

    if (end > start && u.buffer[end - 1] == '\r') --end;
    if (free_form) {
        while (end > start && u.buffer[end - 1] == '\r') --end;
    }

    // A regular file on standard input is left just after the line, for
    // whoever reads it next.
    if (u.reads_standard_input() && u.read_kind == file_kind::regular && u.read_ahead() > 0) {
        int error = 0;
        if (!move_position(u.read_fd, -static_cast<off_t>(u.read_ahead()), error)) fail(u, msg::read_error, error);
        u.filled = u.next;
    }
    return {u.buffer + start, end - start};
}

namespace {
// The block map_unread_input handed out, and where in the file it starts.
mapped_file unread_block;
std::size_t unread_start = 0;
std::atomic<std::int32_t> unread_unit{0};

// Another process cut the file short while its block was read: the pages
// past the new end are gone. Read record by record, the file would have
// ended there: the end-of-file report of the unit.
[[noreturn]] void report_unread_block_cut() { fail_unit(unread_unit.load(), msg::end_of_file); }
}  // namespace

std::string_view map_unread_input(std::int32_t unit) {
    unit_record& u = unit_of(unit);
    if (!u.connected || !u.seekable() || u.reads_standard_input()) return {};
    unread_unit = unit;
    set_mapped_file_cut_handler(report_unread_block_cut);
    unread_block = map_whole_file(u.read_fd);
    // The file position stands after the read-ahead, which starts the block.
    const auto position = static_cast<std::size_t>(unread_block.position);
    if (unread_block.bytes == nullptr || position < u.read_ahead()) return {};
    unread_start = position - u.read_ahead();
    return {unread_block.bytes + unread_start, unread_block.size - unread_start};
}

void take_unread_input(std::int32_t unit, std::size_t bytes) {
    unit_record& u = unit_of(unit);
    unmap_file(unread_block);
    if (bytes == 0) return;
    // Nothing is read ahead of the records taken: the next read, or the
    // first write, starts right after them.
    int error = 0;
    if (!set_position(u.read_fd, static_cast<off_t>(unread_start + bytes), error)) fail(u, msg::read_error, error);
    u.next = u.filled = 0;
    u.read_ahead_present = false;
}

void release_read_ahead(std::int32_t unit) {
    unit_record& u = unit_of(unit);
    if (u.read_ahead_present && u.seekable() && u.read_ahead() > 0) {
        int error = 0;
        if (!move_position(u.read_fd, -static_cast<off_t>(u.read_ahead()), error)) fail(u, msg::write_error, error);
    }
    u.next = u.filled = 0;
    u.read_ahead_present = false;
}

void begin_write_statement(std::int32_t unit) {
    unit_record& u = unit_of(unit);
    connect_for_statement(u, msg::write_error);
    if (u.read_only) fail(u, msg::write_read_only);
    release_read_ahead(unit);
    u.out_length = 0;
    u.no_advance = false;
}

void place_in_record(std::int32_t unit, std::size_t at, std::string_view chars) {
    unit_record& u = unit_of(unit);
    const std::size_t end = at + chars.size();
    reserve_output(u, end);
    // Positions skipped over stay blank.
    if (at > u.out_length) std::memset(u.out + u.out_length, ' ', at - u.out_length);
    if (!chars.empty()) std::memcpy(u.out + at, chars.data(), chars.size());
    u.out_length = std::max(u.out_length, end);
}

void mark_no_advance(std::int32_t unit) { unit_of(unit).no_advance = true; }

void put_record(std::int32_t unit) {
    unit_record& u = unit_of(unit);
    reserve_output(u, u.out_length);
    std::size_t size = u.out_length;
    if (!u.no_advance) {
        u.out[size++] = '\r';
        u.out[size++] = '\n';
    }
    // A record on its way into a file is finished before an event may end
    // the process. (Only a file: a write to a pipe or a terminal can block
    // for as long as its reader pleases, and must not hold up Ctrl-C.)
    const bool whole_or_nothing = u.writes_regular_file;
    if (whole_or_nothing) begin_record_write();
    int error = 0;
    const bool written = write_record(u, size, error);
    if (whole_or_nothing) end_record_write();
    // A process without a usable standard output loses its console records
    // silently; everything else is a failed write.
    if (!written && !(u.write_fd == standard_output_fd && is_descriptor_not_open(error))) fail(u, msg::write_error, error);
    u.line_open = u.no_advance;
    u.no_advance = false;
    u.out_length = 0;
}

void close_all_units() {
    for (unit_record* u : {&data_file, &console_input, &console_output}) close_unit(*u);
}

void fail_unit(std::int32_t unit, std::uint16_t number, int system_error) {
    // The report owns the end of the process before it writes anything,
    // also the line end below.
    claim_process_end();
    unit_record& u = unit_of(unit);
    // A report after a prompt left open on the same terminal starts on a line of its own.
    if (console_output.connected && console_output.line_open && same_file(standard_output_fd, standard_error_fd)) {
        int ignored = 0;
        write_all(standard_output_fd, "\n", 1, ignored);
        console_output.line_open = false;
    }
    report_io_failure(number, u.number, u.name.c_str(), system_error);
}
