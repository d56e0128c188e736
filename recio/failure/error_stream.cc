#include "recio/failure/error_stream.h"

#include <cstddef>

#include "recio/platform/files.h"

void write_error_raw(std::string_view text) {
    int error = 0;
    write_all(standard_error_fd, text.data(), text.size(), error);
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
