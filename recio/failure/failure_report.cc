#include "recio/failure/failure_report.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/exit_status.h"
#include "recio/failure/error_stream.h"
#include "recio/failure/message_catalogue.h"
#include "recio/failure/process_end.h"
#include "recio/failure/traceback.h"
#include "recio/platform/files.h"
#include "recio/platform/leftovers.h"
#include "recio/platform/memory.h"
#include "recio/platform/unwind.h"

namespace {

// The message line and the traceback; a longer traceback is cut off.
constexpr std::size_t report_buffer_size = 16384;

// Room after prefix and text in the reduced report: the number filled into
// the prefix and the line end.
constexpr std::size_t reduced_report_extra = 21;

std::atomic<bool> report_context = false;
std::atomic<std::uintptr_t> exception_address = 0;

// How the units are closed, registered by the record layer when its first
// unit connects (it sits above this layer, so it is reached through here).
std::atomic<void (*)()> unit_closer = nullptr;

// The program's account before a failed statement's report, taken by the
// first report that runs it (a failure inside it gets none).
std::atomic<void (*)(std::uint16_t)> failure_preface = nullptr;

void run_failure_preface(std::uint16_t number) {
    if (void (*preface)(std::uint16_t) = failure_preface.exchange(nullptr)) preface(number);
}

void write_report(std::uint16_t number, std::string_view report) {
    // The stack-overflow report goes out unexpanded, straight to descriptor 2.
    if (number == msg::stack_overflow) {
        write_error_raw(report);
    } else {
        write_error_stream(report);
    }
}

void write_notice_without_memory(std::uint16_t number) {
    char area[64];  // the 42 characters below, five digits and the LF
    text_buffer line(area, sizeof area);
    line.append("kavlib: no memory for the text of message ");
    line.append_decimal(number);
    line.append("\n");
    write_error_stream(line.text());
}

void build_and_write(std::uint16_t number, const message_entry& entry, const failure_values& values) {
    const char* prefix = severity_prefix(entry.level);
    std::size_t size = report_buffer_size;
    void* area = map_pages(size);
    const bool full_report = area != nullptr;
    if (!full_report) {
        size = std::strlen(prefix) + std::strlen(entry.text) + reduced_report_extra;
        area = map_pages(size);
    }
    if (area == nullptr) {
        write_notice_without_memory(number);
        return;
    }

    text_buffer report(static_cast<char*>(area), size);
    append_filled(report, prefix, number, values);
    append_filled(report, entry.text, number, values);
    report.append("\r\n");
    if (full_report && entry.level >= severity::error && report_context.load()) {
        write_traceback(report, exception_address.load());
    }
    write_report(number, report.text());
    unmap_pages(area, size);
}

}  // namespace

void report_failure(std::uint16_t number, const failure_values& values) {
    const message_entry* entry = find_message(number);
    if (entry == nullptr) {
        // Every number the program raises is in the catalogue; should one
        // not be, the process still ends with it.
        static constexpr message_entry unlisted{0, severity::severe, "unlisted failure"};
        entry = &unlisted;
    }
    // A report that ends the process owns that end before it writes a word.
    if (entry->level == severity::severe) claim_process_end();
    end_open_error_line();
    build_and_write(number, *entry, values);
    if (entry->level == severity::severe) end_process(number);
}

void report_severe(std::uint16_t number, const failure_values& values) {
    report_failure(number, values);
    end_process(number);  // not reached for a severe number
}

void report_statement_failure(std::uint16_t number, const failure_values& values) {
    claim_process_end();
    end_open_error_line();
    run_failure_preface(number);
    report_severe(number, values);
}

void report_io_failure(std::uint16_t number, std::int32_t unit, const char* name, int system_error) {
    claim_process_end();
    end_open_error_line();
    run_failure_preface(number);
    if (system_error != 0) {
        // The system's texts are short (the longest has some 50 characters);
        // a longer one would be cut where the line's area ends.
        char scratch[256];
        const char* text = system_text(system_error, scratch, sizeof scratch);
        char area[sizeof scratch + 64];  // "kavlib: ", the text and the line end
        text_buffer line(area, sizeof area);
        line.append("kavlib: ");
        if (text != nullptr) {
            line.append(text);
        } else {
            line.append("FormatMessage failed for sysmem message number ");
            line.append_decimal(system_error);
        }
        line.append("\r\n");
        write_error_stream(line.text());
    }
    report_severe(number, {unit, name != nullptr ? std::string_view(name) : "\"Unknown\"", 0});
}

void end_process(int status) {
    claim_process_end();
    // Only the thread that owns the end gets here.
    static bool units_closing = false;
    if (!units_closing) {
        units_closing = true;
        // Reports made while the units close (28) carry no traceback.
        report_context = false;
        // The companion's temporary files and its child go first: a unit
        // failing to close ends the process at once.
        end_leftovers();
        if (void (*close_units)() = unit_closer.load()) close_units();
    }
    // A nested end (a unit failing to close) exits at once with its own status.
    std::exit(status);
}

void finish_run() { end_process(exit_normal); }

void create_report_context() {
    prepare_unwinder();
    report_context = true;
}

void set_exception_address(std::uintptr_t pc) { exception_address = pc; }

void set_unit_closer(void (*close_units)()) { unit_closer = close_units; }

void set_failure_preface(void (*preface)(std::uint16_t number)) { failure_preface = preface; }
