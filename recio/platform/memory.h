// Memory obtained from the system: every heap and page-mapping call of the
// program is here.
#pragma once

#include <cstddef>

// Zero-filled storage from the C heap, aligned for any scalar; nullptr when refused.
void* heap_zeroed(std::size_t bytes);

// Zero-filled, committed read-write pages of a private anonymous mapping;
// nullptr when refused. Safe to call from a signal handler.
void* map_pages(std::size_t bytes);
void unmap_pages(void* pages, std::size_t bytes);
