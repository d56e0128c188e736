#include "recio/failure/error_stream.h"

#include <atomic>
#include <cstddef>

#include "recio/failure/process_end.h"
#include "recio/platform/files.h"

void write_error_raw(std::string_view text) {
    // A report that stands still here (standard error a full pipe nobody
    // reads) must not keep a console event from ending the process: the
    // event sees the write begun and not moving (see claim_process_end).
    begin_report_write();
    int error = 0;
    write_all(standard_error_fd, text.data(), text.size(), error);
    end_report_write();
}

void write_error_stream(std::string_view text) {
    // Expand through a small stack area so that reports never allocate.
    char expanded[1024];
    std::size_t used = 0;
    for (const char c : text) {
        if (used + 2 > sizeof expanded) {
            write_error_raw({expanded, used});
            used = 0;
        }
        if (c == '\n') expanded[used++] = '\r';
        expanded[used++] = c;
    }
    write_error_raw({expanded, used});
}

namespace {

std::atomic<bool> line_open{false};

}  // namespace

void set_error_line_open(bool open) { line_open.store(open); }

void end_open_error_line() {
    if (line_open.exchange(false)) write_error_stream("\n");
}
