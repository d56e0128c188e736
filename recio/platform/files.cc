#include "recio/platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool refused_for_writing(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// What locking the whole file came to.
enum class lock_outcome {
    locked,
    held_by_another,  // another process holds a conflicting lock
    unguarded,        // the file system takes no locks: the file is used without
    failed,           // any other failure, in `error`
};

// A file system that keeps no locks says so with one of these; such a file
// is used unguarded rather than left unusable. Any other failure (EIO, an
// exhausted lock table that is not ENOLCK, ...) is a failure of the open.
bool no_locks_here(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

// A non-blocking write lock on the whole file, owned by this open file
// description, and the same through flock.
lock_outcome lock_whole_file(int fd, int& error) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    bool unguarded = false;
    if (retry_interrupted([&] { return fcntl(fd, F_OFD_SETLK, &lock); }) != 0) {
        if (errno == EAGAIN || errno == EACCES) return lock_outcome::held_by_another;
        if (!no_locks_here(errno)) {
            error = errno;
            return lock_outcome::failed;
        }
        unguarded = true;
    }
    // Programs that lock whole files with flock do not see the lock above
    // (nor it theirs): take that one too.
    if (retry_interrupted([&] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK) return lock_outcome::held_by_another;
        if (!no_locks_here(errno)) {
            error = errno;
            return lock_outcome::failed;
        }
        unguarded = true;
    }
    return unguarded ? lock_outcome::unguarded : lock_outcome::locked;
}

// The results go back into the file, which must therefore keep its bytes in
// place: a FIFO or a socket cannot be positioned (and a FIFO's reader or
// writer could keep the program waiting for ever).
bool cannot_be_positioned(const struct stat& st) { return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); }

// A character or block device (/dev/zero, /dev/full, a disk) is no file to
// read records from and write results back into: /dev/zero would be read as
// one endless line. Refused before anything is read.
bool is_device(const struct stat& st) { return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode); }

// A socket in the file system cannot be opened at all (ENXIO); it is refused
// like a FIFO, not taken for a missing device.
int refusal_of_socket(const char* path, int error) {
    struct stat st{};
    if (error == ENXIO && retry_interrupted([&] { return stat(path, &st); }) == 0 && cannot_be_positioned(st)) return ESPIPE;
    return error;
}

open_refusal refusal_kind(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return open_refusal::not_found;
        case EACCES:
        case EPERM:
        case EROFS: return open_refusal::access_denied;
        case ENXIO:
        case ENODEV: return open_refusal::no_such_device;
        case ENAMETOOLONG:
        case EINVAL: return open_refusal::bad_name;
        case EMFILE:
        case ENFILE: return open_refusal::too_many_open_files;
        default: return open_refusal::other;
    }
}

// A failed open: no descriptor, the errno value and what it means.
opened_file refused(int error) {
    opened_file result;
    result.error = error;
    result.refusal = refusal_kind(error);
    return result;
}

// A failure after the file was opened (its fstat, clearing the non-blocking
// flag, the locks): the open fails with the system's text (30), whatever the
// errno value would mean for the open itself. The descriptor is closed.
opened_file failed_after_open(int fd, int error) {
    int ignored = 0;
    close_file(fd, ignored);
    opened_file result;
    result.error = error;
    result.refusal = open_refusal::other;
    return result;
}

// A device: refused with the open failure (30), without a system text, since
// no errno value says "not a regular file". The descriptor is closed.
opened_file refused_device(int fd) {
    opened_file result = failed_after_open(fd, 0);
    result.refusal = open_refusal::device;
    return result;
}

// What fstat says of an opened data file: true when it may be used,
// otherwise false with the opened_file to return (the descriptor closed).
bool check_opened(int fd, opened_file& refusal) {
    struct stat st{};
    if (retry_interrupted([&] { return fstat(fd, &st); }) != 0) {
        refusal = failed_after_open(fd, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        refusal = failed_after_open(fd, EISDIR);
        return false;
    }
    if (cannot_be_positioned(st)) {
        refusal = failed_after_open(fd, ESPIPE);
        return false;
    }
    if (is_device(st)) {
        refusal = refused_device(fd);
        return false;
    }
    return true;
}

}  // namespace

// The flags are read first: a failed F_GETFL (-1) must not be written back
// as flags.
bool clear_non_blocking(int fd, int& error) {
    const int flags = retry_interrupted([&] { return fcntl(fd, F_GETFL); });
    if (flags != -1 && retry_interrupted([&] { return fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); }) != -1) return true;
    error = errno;
    return false;
}

int above_standard_streams(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = retry_interrupted([&] { return fcntl(fd, F_DUPFD_CLOEXEC, 3); });
    // An open-file limit of 3 or less leaves no room above the standard
    // streams (EINVAL): that is too many open files, not a bad name.
    const int saved = moved < 0 && errno == EINVAL ? EMFILE : errno;
    close(fd);
    errno = saved;
    return moved;
}


file_kind kind_of(int fd) {
    struct stat st{};
    if (retry_interrupted([&] { return fstat(fd, &st); }) != 0) return file_kind::closed;
    if (S_ISREG(st.st_mode)) return file_kind::regular;
    if (isatty(fd)) return file_kind::terminal;
    return file_kind::other;
}

bool same_file(int a, int b) {
    struct stat sa{}, sb{};
    if (retry_interrupted([&] { return fstat(a, &sa); }) != 0 || retry_interrupted([&] { return fstat(b, &sb); }) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

opened_file open_existing(const char* path) {
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    opened_file result;
    result.fd = retry_interrupted([&] { return open(path, O_RDWR | flags); });
    if (result.fd < 0 && refused_for_writing(errno)) {
        result.fd = retry_interrupted([&] { return open(path, O_RDONLY | flags); });
        result.read_only = true;
    }
    if (result.fd >= 0) result.fd = above_standard_streams(result.fd);
    if (result.fd < 0) return refused(refusal_of_socket(path, errno));
    opened_file refusal;
    if (!check_opened(result.fd, refusal)) return refusal;
    int error = 0;
    if (!clear_non_blocking(result.fd, error)) return failed_after_open(result.fd, error);
    if (!result.read_only) {
        switch (lock_whole_file(result.fd, error)) {
            case lock_outcome::locked:
            case lock_outcome::unguarded: break;
            case lock_outcome::held_by_another: result.read_only = true; break;
            case lock_outcome::failed: return failed_after_open(result.fd, error);
        }
    }
    return result;
}

opened_file open_read_only(const char* path) {
    opened_file result;
    result.read_only = true;
    result.fd = above_standard_streams(retry_interrupted([&] { return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (result.fd < 0) return refused(refusal_of_socket(path, errno));
    // Opened for writing, a directory is refused by the system itself.
    opened_file refusal;
    if (!check_opened(result.fd, refusal)) return refusal;
    int error = 0;
    if (!clear_non_blocking(result.fd, error)) return failed_after_open(result.fd, error);
    return result;
}

namespace {

// Linux numbers its memory devices with major 1; minor 3 is /dev/null, whose
// reads end at once. Every other character device that is no terminal keeps
// giving bytes (zero, full, random, urandom), waits for ever (kmsg) or is no
// text at all (mem, port).
bool is_null_device(const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3); }

input_kind input_kind_of(int fd, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return input_kind::regular;
    if (S_ISCHR(st.st_mode) && !is_null_device(st) && isatty(fd) == 0) return input_kind::endless_device;
    return input_kind::stream;
}

}  // namespace

input_kind input_kind_of(int fd) {
    struct stat st{};
    if (retry_interrupted([&] { return fstat(fd, &st); }) != 0) return input_kind::stream;
    return input_kind_of(fd, st);
}

opened_input open_input(const char* path) {
    opened_input result;
    // Without O_NONBLOCK only for a FIFO: a FIFO opened without waiting and
    // read before its writer came reads as empty.
    struct stat named{};
    const bool fifo = retry_interrupted([&] { return stat(path, &named); }) == 0 && S_ISFIFO(named.st_mode);
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? 0 : O_NONBLOCK);
    result.fd = above_standard_streams(retry_interrupted([&] { return open(path, flags); }));
    if (result.fd < 0) {
        result.error = errno;
        result.refusal = refusal_kind(result.error);
        return result;
    }
    struct stat st{};
    int error = 0;
    if (retry_interrupted([&] { return fstat(result.fd, &st); }) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    }
    if (error == 0 && clear_non_blocking(result.fd, error)) {
        result.kind = input_kind_of(result.fd, st);
        return result;
    }
    const opened_file refusal = failed_after_open(result.fd, error);
    result.fd = -1;
    result.error = refusal.error;
    result.refusal = refusal.refusal;
    return result;
}

ssize_t read_some(int fd, char* into, std::size_t size, int& error) {
    size = std::min(size, max_transfer_bytes);
    for (;;) {
        const ssize_t n = read(fd, into, size);
        if (n >= 0) return n;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

bool write_all(int fd, const char* bytes, std::size_t size, int& error, std::size_t* written) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, std::min(size - done, max_transfer_bytes));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing (not seen for a non-empty request)
            // would otherwise be retried for ever.
            error = n < 0 ? errno : EIO;
            if (written != nullptr) *written = done;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written != nullptr) *written = done;
    return true;
}

bool appends(int fd) {
    const int flags = retry_interrupted([&] { return fcntl(fd, F_GETFL); });
    return flags >= 0 && (flags & O_APPEND) != 0;
}

bool move_position(int fd, off_t delta, int& error) {
    if (retry_interrupted([&] { return lseek(fd, delta, SEEK_CUR); }) >= 0) return true;
    error = errno;
    return false;
}

bool cut_here(int fd, int& error) {
    const off_t here = retry_interrupted([&] { return lseek(fd, 0, SEEK_CUR); });
    if (here >= 0 && retry_interrupted([&] { return ftruncate(fd, here); }) == 0) return true;
    error = errno;
    return false;
}

bool take_back(int fd, std::size_t bytes, int& error) {
    const off_t there = retry_interrupted([&] { return lseek(fd, -static_cast<off_t>(bytes), SEEK_CUR); });
    if (there >= 0 && retry_interrupted([&] { return ftruncate(fd, there); }) == 0) return true;
    error = errno;
    return false;
}

bool close_file(int fd, int& error) {
    // After close fails with EINTR the descriptor is already gone on Linux.
    if (close(fd) == 0 || errno == EINTR) return true;
    error = errno;
    return false;
}

bool current_directory(char* into, std::size_t size) { return getcwd(into, size) != nullptr; }

int descriptor_not_open_error() { return EBADF; }

bool is_descriptor_not_open(int error) { return error == EBADF; }

const char* system_text(int error, char* scratch, std::size_t size) {
    // The GNU strerror_r returns its text, which need not be in `scratch`.
    return strerror_r(error, scratch, size);
}

void ignore_write_signals() {
    // A broken pipe and a file over its size limit make the write fail
    // (EPIPE, EFBIG), which is reported as a failed write, instead of
    // killing the process without a report.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}
