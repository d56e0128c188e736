/*
 * Reads a file or standard input in blocks until the end, an error or the limit, and reports the
 * outcome in the returned fields.
 */
#include "compare/input/file_text.h"

#include "recio/platform/files.h"

file_text read_file_text(const std::string& path, std::size_t limit) {
    file_text r;
    const bool standard_input = path == "-";
    int fd = standard_input_fd;
    if (!standard_input) {
        const opened_file f = open_read_only(path.c_str());
        if (f.fd < 0) {
            r.error = f.error;
            r.not_found = f.refusal == open_refusal::not_found;
            return r;
        }
        fd = f.fd;
    }
    r.regular = kind_of(fd) == file_kind::regular;
    char buffer[65536];
    r.read = true;
    while (true) {
        const ssize_t got = read_some(fd, buffer, sizeof buffer, r.error);
        if (got < 0) r.read = false;
        if (got <= 0) break;
        // The bytes held never exceed the limit, so the subtraction cannot wrap: with 90 of 100
        // held, 10 more fit and 11 do not.
        if (static_cast<std::size_t>(got) > limit - r.bytes.size()) {
            r.longer = true;
            r.read = false;
            // The swap frees the memory, which clear() may keep.
            std::string().swap(r.bytes);
            break;
        }
        r.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    int ignored = 0;
    if (!standard_input) close_file(fd, ignored);
    return r;
}
