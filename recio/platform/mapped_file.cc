#include "recio/platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

// The mappings map_whole_file handed out and not unmapped yet, for the fault
// handler: a few at once at most (the data file; the companion's list).
// Read from a signal handler, so only atomics; a slot is free when its
// start is 0.
struct live_mapping {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
};
live_mapping live[4];

void note_mapping(const void* bytes, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    for (live_mapping& m : live) {
        std::uintptr_t free = 0;
        if (m.start.load() == 0 && m.start.compare_exchange_strong(free, start)) {
            m.end = start + size;
            return;
        }
    }
}

void forget_mapping(const void* bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    for (live_mapping& m : live) {
        if (m.start.load() == start) {
            m.end = 0;
            m.start = 0;
        }
    }
}

}  // namespace

bool in_mapped_file(std::uintptr_t address) {
    for (const live_mapping& m : live) {
        const std::uintptr_t start = m.start.load();
        if (start != 0 && address >= start && address < m.end.load()) return true;
    }
    return false;
}

mapped_file map_whole_file(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return {};
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || position > st.st_size) return {};
    const auto size = static_cast<std::size_t>(st.st_size);
    void* const bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED) return {};
    // Read front to back: the kernel may read ahead generously.
    madvise(bytes, size, MADV_SEQUENTIAL);
    note_mapping(bytes, size);
    return {static_cast<const char*>(bytes), size, position};
}

void unmap_file(mapped_file& file) {
    if (file.bytes != nullptr) {
        forget_mapping(file.bytes);
        munmap(const_cast<char*>(file.bytes), file.size);
    }
    file = {};
}

bool set_position(int fd, off_t offset, int& error) {
    if (lseek(fd, offset, SEEK_SET) >= 0) return true;
    error = errno;
    return false;
}
