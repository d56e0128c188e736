/*
 * Maps a regular file for one front-to-back pass; any refusal comes back as an empty mapped_file,
 * with no error code.
 */
#include "recio/platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

mapped_file map_whole_file(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return {};
    const off_t position = lseek(fd, 0, SEEK_CUR);
    // A position at the end is accepted, one past it is not: for 100 bytes, 100 passes and 101
    // fails, so size minus position is never negative.
    if (position < 0 || position > st.st_size) return {};
    const auto size = static_cast<std::size_t>(st.st_size);
    void* const bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED) return {};
    // Read front to back: the kernel may read ahead generously.
    madvise(bytes, size, MADV_SEQUENTIAL);
    return {static_cast<const char*>(bytes), size, position};
}

void unmap_file(mapped_file& file) {
    if (file.bytes != nullptr) munmap(const_cast<char*>(file.bytes), file.size);
    file = {};
}

bool set_position(int fd, off_t offset, int& error) {
    if (lseek(fd, offset, SEEK_SET) >= 0) return true;
    error = errno;
    return false;
}
