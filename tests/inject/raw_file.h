// For the preloaded libraries: a small file written whole with system calls
// only (no allocation, no stdio, errno kept), so that what it holds is there
// however the process ends, and the call is safe before main, after exit has
// begun and inside an allocator.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

inline void write_raw_file(const char* path, const char* text, std::size_t size) {
    const int saved = errno;
    const long fd = syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        syscall(SYS_write, fd, text, size);
        syscall(SYS_close, fd);
    }
    errno = saved;
}
