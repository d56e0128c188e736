// The text of a file the companion only reads, read whole up to a limit.
#pragma once

#include <cstddef>
#include <string>

struct file_text {
    std::string bytes;
    bool read = false;   // false: the file could not be opened or read
    bool regular = false;  // a regular file (not a terminal, pipe or device)
    bool not_found = false;  // the open failed: no such file or folder
    bool longer = false;  // the file holds more than the limit: `bytes` is empty, `read` false
    int error = 0;       // the errno value when not read, for the system's text
};

// Reads all of `path`, or of standard input for "-", never writing it; a file
// of more than `limit` bytes is not held (`longer`).
file_text read_file_text(const std::string& path, std::size_t limit);
