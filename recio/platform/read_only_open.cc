/*
 * Opens first and checks the type on the descriptor, so that the file judged is the file opened;
 * only then does the descriptor go back to blocking.
 */
#include "recio/platform/read_only_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// `error` comes by value: the caller's errno is read before close can change it. A negative `fd`
// means nothing to close.
opened_file refused(int fd, int error) {
    if (fd >= 0) close(fd);
    opened_file result;
    result.error = error;
    return result;
}

}  // namespace

opened_file open_read_only(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) fd = above_standard_streams(fd);
    if (fd < 0) return refused(-1, errno);
    struct stat st{};
    if (fstat(fd, &st) != 0) return refused(fd, errno);
    if (S_ISDIR(st.st_mode)) return refused(fd, EISDIR);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return refused(fd, ESPIPE);
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refused(fd, errno);
    opened_file result;
    result.fd = fd;
    result.read_only = true;
    return result;
}
