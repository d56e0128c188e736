/*
 * Gives zero-filled memory from the heap or as private pages, null on failure; only the pages go
 * back through unmap_pages.
 */
#include "recio/platform_memory.h"

#include <sys/mman.h>

#include <cstdlib>

void* heap_zeroed(std::size_t bytes) { return std::calloc(1, bytes); }

void* map_pages(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void unmap_pages(void* pages, std::size_t bytes) {
    if (pages != nullptr) munmap(pages, bytes);
}
