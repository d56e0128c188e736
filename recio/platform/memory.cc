#include "recio/platform/memory.h"

#include <sys/mman.h>

#include <cstdlib>

void* heap_zeroed(std::size_t bytes) { return std::calloc(1, bytes); }

void* map_pages(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // A term array is written from one end to the other, decade after decade:
    // huge pages cut its page faults (a quarter of a million for 10^9 terms
    // in 4 KiB pages) by a factor of 512. Only advice: refused, nothing changes.
    madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

void unmap_pages(void* pages, std::size_t bytes) {
    if (pages != nullptr) munmap(pages, bytes);
}
