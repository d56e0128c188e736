/*
 * Maps the file in the constructor and closes its descriptor at once, since a mapping outlives it;
 * the destructor releases the mapping.
 */
#include "compare/input/mapped_text.h"

#include "recio/platform/files.h"

mapped_text::mapped_text(const std::string& path) {
    const opened_file f = open_read_only(path.c_str());
    if (f.fd < 0) return;
    regular_ = kind_of(f.fd) == file_kind::regular;
    if (regular_) {
        file_ = map_whole_file(f.fd);
        mapped_ = file_.bytes != nullptr;
    }
    int ignored = 0;
    close_file(f.fd, ignored);
}

mapped_text::~mapped_text() { unmap_file(file_); }
