// A regular file's bytes mapped into memory for reading, so that a reader can
// take many records at once (and on two threads) instead of one read at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct mapped_file {
    const char* bytes = nullptr;  // the file from offset 0; nullptr when not mapped
    std::size_t size = 0;
    off_t position = 0;  // the descriptor's file position when it was mapped
};

// Maps the whole regular file behind `fd`, read only, and notes its position.
// Nothing mapped (bytes == nullptr) for an empty file or when the system
// refuses: the caller then reads it record by record as always. The mapping
// never moves the file position.
mapped_file map_whole_file(int fd);

void unmap_file(mapped_file& file);

// True when `address` lies in a mapping map_whole_file made and unmap_file
// has not undone: a bus error there means the file was cut short under the
// mapping (another process truncated it while it was read), not a fault of
// the program. Safe in a signal handler.
bool in_mapped_file(std::uintptr_t address);

// Sets the file position to `offset` from the start of the file.
bool set_position(int fd, off_t offset, int& error);
