#include "compare/data_file_notes.h"

#include <atomic>
#include <functional>
#include <vector>

#include "compare/input/file_text.h"
#include "compare/input/hazard_notes.h"
#include "compare/input/mapped_text.h"
#include "compare/input_run.h"
#include "recio/failure/error_stream.h"
#include "recio/failure/failure_report.h"
#include "recio/records/data_file_name.h"

namespace {

// The data file being read, for the preface (which the failure path calls
// without arguments of ours).
std::atomic<const noted_data_file*> watched = nullptr;

void write_reading_notes(std::uint16_t number) {
    if (const noted_data_file* file = watched.load()) file->write_before_report(number);
}

// The most of a data file the notes read when the system will not map it
// (an address-space limit, a file system without mappings, a file whose size
// reads 0): sumerr reads such a file record by record in little memory, and
// the notes, which look at the whole file at once, must not need more than
// a little either. A longer file is not checked, and a note says so.
constexpr std::size_t unmapped_limit = 1 << 20;
constexpr const char* unmapped_limit_text = "1 MiB";

enum class file_bytes { used, none, too_long };

// Calls `use` with the bytes of the data file `data_file` and whether they
// are mapped (else read whole: an empty file, or a mapping the system
// refused, up to unmapped_limit); never for a console name (the data came
// from the console), a file that is not regular or one that cannot be read
// again (`none`), nor for an unmapped file longer than the limit
// (`too_long`).
file_bytes with_bytes_of(const std::string& data_file, const std::function<void(std::string_view, bool)>& use) {
    if (prepare_data_file_name(data_file, "").device != console_device::none) return file_bytes::none;
    // The data file's name is a name, never standard input.
    const std::string path = data_file == "-" ? "./-" : data_file;
    const mapped_text mapped(path);
    if (!mapped.regular()) return file_bytes::none;
    if (mapped.mapped()) {
        use(mapped.bytes(), true);
        return file_bytes::used;
    }
    const file_text text = read_file_text(path, unmapped_limit);
    if (text.longer) return file_bytes::too_long;
    if (!text.read || !text.regular) return file_bytes::none;
    use(text.bytes, false);
    return file_bytes::used;
}

// The note for a file with_bytes_of found too long, after the file's name.
std::string unchecked_note() {
    return std::string("is not checked for what sumerr would read differently from what was likely meant: the system "
                       "did not map it, and without a mapping only a file of up to ") +
           unmapped_limit_text + " is checked";
}

}  // namespace

noted_data_file::noted_data_file(const std::string& data_file, const values_format& format)
    : data_file_(data_file), format_(format) {
    watched = this;
    set_failure_preface(write_reading_notes);
}

noted_data_file::~noted_data_file() { reading_done(); }

void noted_data_file::count_line_read(const data_request& request) {
    at_.count_read = true;
    at_.mode = request.mode;
    at_.n = request.n;
}

void noted_data_file::reading_done() {
    if (watched.load() != this) return;
    set_failure_preface(nullptr);
    watched = nullptr;
}

std::string_view noted_data_file::next_record(bool free_form) {
    const std::string_view record = unit_.next_record(free_form);
    ++lines_;
    return record;
}

std::string_view noted_data_file::next_record_or_fail(bool free_form, int failure_at_end) {
    const std::string_view record = unit_.next_record_or_fail(free_form, failure_at_end);
    ++lines_;
    return record;
}

void noted_data_file::fail(int number) { unit_.fail(number); }

void noted_data_file::fail_at_value(int number, std::string_view chars) {
    // The value stands in the record delivered last.
    at_.line = lines_known_ ? lines_ : 0;
    at_.value = std::string(chars);
    unit_.fail(number);
}

std::string_view noted_data_file::rest_as_block() { return unit_.rest_as_block(); }

void noted_data_file::take_block(std::size_t bytes) {
    // The records of a block are not counted: its values were all read, so
    // no value of this reading is named after it.
    if (bytes > 0) lines_known_ = false;
    unit_.take_block(bytes);
}

void noted_data_file::write_before_report(std::uint16_t number) const {
    std::vector<std::string> lines;
    std::string failure;
    const file_bytes read = with_bytes_of(data_file_, [&](std::string_view file, bool) {
        for (const std::string& note : hazard_notes(file, nullptr, format_.how))
            lines.push_back("note: " + data_file_ + " " + note);
        failure = failure_line(number, at_, file, format_);
    });
    if (read == file_bytes::too_long) lines.push_back("note: " + data_file_ + " " + unchecked_note());
    if (read != file_bytes::used) failure = failure_line(number, at_, std::nullopt, format_);
    if (!failure.empty()) lines.push_back(data_file_ + " " + failure);
    // Written as the report is, so that a console event is not held up by a
    // standard error that takes nothing.
    for (const std::string& line : lines) write_error_raw("sumerr-compare: " + line + "\n");
}

void print_hazard_notes(const std::string& data_file, const comparison& c, evaluation how) {
    plain_values_read values;
    values.count = c.n;
    values.place = c.values_place;
    const plain_values_read* const read = c.values_plain ? &values : nullptr;
    std::vector<std::string> notes;
    const file_bytes bytes = with_bytes_of(
        data_file, [&](std::string_view file, bool mapped) { notes = hazard_notes(file, mapped ? read : nullptr, how); });
    if (bytes == file_bytes::too_long) notes.push_back(unchecked_note());
    for (const std::string& note : notes) error_line("note: " + data_file + " " + note);
}
