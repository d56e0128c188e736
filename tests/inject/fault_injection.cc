// A library preloaded into sumerr or sumerr-compare by the fault-injection
// test: it fails chosen system calls on the data file (and on the
// companion's output files) and counts the calls a run makes on them.
//
// Configured by the environment, read once at the first call:
//   SUMERR_FAULT_FILE    the data file: a descriptor is watched when it was
//                        opened by a path whose last component is exactly this
//   SUMERR_FAULT_OUTPUT  the output files: a descriptor is watched when the
//                        last component of the path it was opened by contains
//                        one of these texts, separated by '/' (which no
//                        component holds), so that a temporary file named
//                        after its target counts too: "x.png/sumerr-compare-"
//                        watches a plot, its temporary beside it and its data
//                        in $TMPDIR
//   SUMERR_FAULTS        up to four faults, separated by commas, each
//                        FILE.FUNCTION@N=KIND: the N-th call (from 1) of
//                        FUNCTION on FILE (data or output) fails with KIND
//                        (@N+=KIND: the N-th and every later one),
//                        one of EIO ENOSPC EDQUOT EINTR EAGAIN EBADF ENOMEM
//                        ENODEV,
//                        short (a read or write of half the length asked)
//                        stop (the process stops itself with SIGSTOP
//                        before the call, which goes ahead once a test
//                        has acted and continued it) or hang (the same
//                        stop, after which the call never returns, as a
//                        call on a server that does not answer)
//   SUMERR_FAULT_COUNTS  a path: after every call on a watched file it holds
//                        one line "FILE.FUNCTION COUNT" per function called
//
// Functions, each with the entry points that reach it:
//   open      open open64 openat openat64 mkstemp mkostemp (the call that
//             opens the file counts, and fails, for it)
//   read      read          write     write
//   lseek     lseek lseek64 ftruncate ftruncate ftruncate64
//   fstat     fstat fstat64 fcntl     fcntl fcntl64
//   flock     flock         fsync     fsync fdatasync
//   close     close (a failed close still closes, as close does on Linux)
//   mmap      mmap mmap64 (a mapping of a watched descriptor)
//   stat      stat stat64 lstat lstat64 fstatat fstatat64 (by the path's
//             last component, as for open)
//
// Everything is plain static state, and the calls made here (getenv aside,
// once) are system calls: the interposers may run before main, after exit
// has begun, on the program's signal thread, and under the address
// sanitizer, whose own interceptors come next in line (dlsym RTLD_NEXT).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "raw_file.h"

namespace {

enum function_id {
    f_open, f_read, f_write, f_lseek, f_ftruncate, f_fstat, f_fcntl, f_flock, f_fsync, f_close, f_mmap, f_stat,
    function_count
};
const char* const function_names[function_count] = {"open",  "read",  "write", "lseek", "ftruncate", "fstat",
                                                     "fcntl", "flock", "fsync", "close", "mmap",      "stat"};

enum file_id { not_watched = 0, data_file = 1, output_file = 2, file_count = 3 };
const char* const file_names[file_count] = {"", "data", "output"};

constexpr int short_transfer = -1;  // fault kinds that are no errno
constexpr int stop_process = -2;
constexpr int hang_process = -3;

struct fault {
    file_id file = not_watched;
    function_id function = f_open;
    long n = 0;
    bool and_later = false;  // the N-th call and every later one
    int kind = 0;
};

constexpr int max_faults = 4;
constexpr int max_fd = 4096;

// Written once by the first interposed call (configure); a second thread
// racing it writes the same values.
bool configured = false;
const char* data_name = nullptr;
const char* output_name = nullptr;
const char* counts_path = nullptr;
fault faults[max_faults];
int fault_total = 0;

unsigned char watched[max_fd];  // file_id per descriptor
long counts[file_count][function_count];

int kind_named(const char* s, std::size_t len) {
    struct named { const char* name; int kind; };
    static const named kinds[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EINTR", EINTR},
                                  {"EAGAIN", EAGAIN}, {"EBADF", EBADF},   {"ENOMEM", ENOMEM},
                                  {"ENODEV", ENODEV}, {"short", short_transfer},
                                  {"stop", stop_process},     {"hang", hang_process}};
    for (const named& k : kinds) {
        if (std::strlen(k.name) == len && std::strncmp(k.name, s, len) == 0) return k.kind;
    }
    return 0;
}

// One FILE.FUNCTION@N=KIND; anything malformed leaves the fault out.
void parse_fault(const char* s, std::size_t len) {
    const char* end = s + len;
    const char* dot = static_cast<const char*>(std::memchr(s, '.', len));
    const char* at = static_cast<const char*>(std::memchr(s, '@', len));
    const char* eq = static_cast<const char*>(std::memchr(s, '=', len));
    if (dot == nullptr || at == nullptr || eq == nullptr || !(dot < at && at < eq) || fault_total == max_faults) return;
    fault f;
    for (int i = data_file; i < file_count; ++i) {
        if (std::strlen(file_names[i]) == static_cast<std::size_t>(dot - s) &&
            std::strncmp(file_names[i], s, dot - s) == 0)
            f.file = static_cast<file_id>(i);
    }
    bool known = false;
    for (int i = 0; i < function_count; ++i) {
        if (std::strlen(function_names[i]) == static_cast<std::size_t>(at - dot - 1) &&
            std::strncmp(function_names[i], dot + 1, at - dot - 1) == 0) {
            f.function = static_cast<function_id>(i);
            known = true;
        }
    }
    const char* digits_end = eq;
    if (digits_end > at + 1 && digits_end[-1] == '+') {
        f.and_later = true;
        --digits_end;
    }
    for (const char* p = at + 1; p < digits_end; ++p) {
        if (*p < '0' || *p > '9') return;
        f.n = f.n * 10 + (*p - '0');
    }
    f.kind = kind_named(eq + 1, static_cast<std::size_t>(end - eq - 1));
    if (f.file == not_watched || !known || f.n <= 0 || f.kind == 0) return;
    faults[fault_total++] = f;
}

void configure() {
    if (__atomic_load_n(&configured, __ATOMIC_ACQUIRE)) return;
    // A call from the runtime's start-up (the address sanitizer's maps
    // memory before the environment is set up) settles nothing yet.
    if (environ == nullptr) return;
    data_name = std::getenv("SUMERR_FAULT_FILE");
    output_name = std::getenv("SUMERR_FAULT_OUTPUT");
    counts_path = std::getenv("SUMERR_FAULT_COUNTS");
    const char* list = std::getenv("SUMERR_FAULTS");
    fault_total = 0;
    while (list != nullptr && *list != '\0') {
        const char* comma = std::strchr(list, ',');
        const std::size_t len = comma != nullptr ? static_cast<std::size_t>(comma - list) : std::strlen(list);
        parse_fault(list, len);
        list = comma != nullptr ? comma + 1 : nullptr;
    }
    __atomic_store_n(&configured, true, __ATOMIC_RELEASE);
}

const char* last_component(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Whether `base` contains one of the '/'-separated texts of `names`.
bool contains_one_of(const char* base, const char* names) {
    for (const char* text = names; *text != '\0';) {
        const char* slash = std::strchr(text, '/');
        const std::size_t len = slash != nullptr ? static_cast<std::size_t>(slash - text) : std::strlen(text);
        for (const char* at = base; len > 0 && *at != '\0'; ++at) {
            if (std::strncmp(at, text, len) == 0) return true;
        }
        if (slash == nullptr) break;
        text = slash + 1;
    }
    return false;
}

file_id file_of_path(const char* path) {
    configure();
    if (path == nullptr) return not_watched;
    const char* base = last_component(path);
    if (data_name != nullptr && *data_name != '\0' && std::strcmp(base, data_name) == 0) return data_file;
    if (output_name != nullptr && contains_one_of(base, output_name)) return output_file;
    return not_watched;
}

file_id file_of_fd(int fd) {
    configure();
    if (fd < 0 || fd >= max_fd) return not_watched;
    return static_cast<file_id>(__atomic_load_n(&watched[fd], __ATOMIC_RELAXED));
}

void watch(int fd, file_id file) {
    if (fd >= 0 && fd < max_fd) __atomic_store_n(&watched[fd], static_cast<unsigned char>(file), __ATOMIC_RELAXED);
}

char* put_number(char* p, long v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

// The counts so far, written whole with system calls only, so that they are
// there however the process ends (exit, _exit, a signal after this call).
void write_counts() {
    if (counts_path == nullptr || *counts_path == '\0') return;
    char text[int{file_count} * int{function_count} * 40];
    char* p = text;
    for (int file = data_file; file < file_count; ++file) {
        for (int function = 0; function < function_count; ++function) {
            const long c = __atomic_load_n(&counts[file][function], __ATOMIC_RELAXED);
            if (c == 0) continue;
            for (const char* s = file_names[file]; *s != '\0'; ++s) *p++ = *s;
            *p++ = '.';
            for (const char* s = function_names[function]; *s != '\0'; ++s) *p++ = *s;
            *p++ = ' ';
            p = put_number(p, c);
            *p++ = '\n';
        }
    }
    write_raw_file(counts_path, text, static_cast<std::size_t>(p - text));
}

// Counts one call of `function` on `file`; returns the fault kind for this
// call, 0 for none.
int count_call(file_id file, function_id function) {
    if (file == not_watched) return 0;
    const long n = __atomic_add_fetch(&counts[file][function], 1, __ATOMIC_RELAXED);
    write_counts();
    for (int i = 0; i < fault_total; ++i) {
        if (faults[i].file != file || faults[i].function != function) continue;
        if (faults[i].and_later ? n < faults[i].n : n != faults[i].n) continue;
        if (faults[i].kind != stop_process && faults[i].kind != hang_process) return faults[i].kind;
        syscall(SYS_kill, syscall(SYS_getpid), SIGSTOP);
        while (faults[i].kind == hang_process) pause();
    }
    return 0;
}

template <typename F>
F next_of(F& cached, const char* name) {
    F f = __atomic_load_n(&cached, __ATOMIC_ACQUIRE);
    if (f == nullptr) {
        f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
        if (f == nullptr) std::abort();
        __atomic_store_n(&cached, f, __ATOMIC_RELEASE);
    }
    return f;
}

#define NEXT(name)                                \
    static decltype(&::name) next_##name = nullptr; \
    const auto real = next_of(next_##name, #name)

template <typename R>
R failed(int error) {
    errno = error;
    return static_cast<R>(-1);
}

// A new temporary file `path` opened as `fd`: the descriptor is watched when
// the name is a watched file's. A fault on the open closes and removes what
// was created, as the failed call would have created nothing.
int after_open(const char* path, int fd) {
    const file_id file = file_of_path(path);
    if (file == not_watched) return fd;
    const int kind = count_call(file, f_open);
    if (kind != 0 && kind != short_transfer) {
        if (fd >= 0) {
            syscall(SYS_close, fd);
            syscall(SYS_unlinkat, AT_FDCWD, path, 0);
        }
        return failed<int>(kind);
    }
    watch(fd, file);
    return fd;
}

// A fault on an open is decided before the real open, so that nothing is
// created or truncated by an open that fails.
int open_fault(const char* path) {
    const file_id file = file_of_path(path);
    if (file == not_watched) return 0;
    const int kind = count_call(file, f_open);
    return kind == short_transfer ? 0 : kind;
}

mode_t mode_argument(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

template <typename Real>
int open_through(Real real, const char* path, int flags, mode_t mode) {
    const int kind = open_fault(path);
    if (kind != 0) return failed<int>(kind);
    const int fd = real(path, flags, mode);
    if (fd >= 0 && file_of_path(path) != not_watched) watch(fd, file_of_path(path));
    return fd;
}

template <typename Real>
int openat_through(Real real, int dirfd, const char* path, int flags, mode_t mode) {
    const int kind = open_fault(path);
    if (kind != 0) return failed<int>(kind);
    const int fd = real(dirfd, path, flags, mode);
    if (fd >= 0 && file_of_path(path) != not_watched) watch(fd, file_of_path(path));
    return fd;
}

// Half the length, at least one byte: a transfer of one byte cannot be shortened.
std::size_t shortened(std::size_t count) { return count > 1 ? count / 2 : count; }

// A mapping of a watched descriptor; a failed one leaves the descriptor as
// it was. Anonymous memory (no descriptor) is never looked at: the runtimes
// map it from the first moment of the process on.
template <typename Real, typename Offset>
void* map_through(Real real, void* address, std::size_t length, int protection, int flags, int fd, Offset offset) {
    const int kind = fd < 0 ? 0 : count_call(file_of_fd(fd), f_mmap);
    if (kind != 0 && kind != short_transfer) {
        errno = kind;
        return MAP_FAILED;
    }
    return real(address, length, protection, flags, fd, offset);
}

// The calls that look a file up by its name: counted for the name's last
// component, as an open is.
int stat_fault(const char* path) {
    const int kind = count_call(file_of_path(path), f_stat);
    return kind == short_transfer ? 0 : kind;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    NEXT(open);
    return open_through(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    NEXT(open64);
    return open_through(real, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    NEXT(openat);
    return openat_through(real, dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    NEXT(openat64);
    return openat_through(real, dirfd, path, flags, mode);
}

// The C library opens a temporary file inside, out of reach: the open is
// counted once the name is known (the template filled in).
int mkostemp(char* path_template, int flags) {
    NEXT(mkostemp);
    return after_open(path_template, real(path_template, flags));
}

int mkstemp(char* path_template) {
    NEXT(mkstemp);
    return after_open(path_template, real(path_template));
}

ssize_t read(int fd, void* into, std::size_t count) {
    NEXT(read);
    const int kind = count_call(file_of_fd(fd), f_read);
    if (kind == short_transfer) return real(fd, into, shortened(count));
    if (kind != 0) return failed<ssize_t>(kind);
    return real(fd, into, count);
}

ssize_t write(int fd, const void* bytes, std::size_t count) {
    NEXT(write);
    const int kind = count_call(file_of_fd(fd), f_write);
    if (kind == short_transfer) return real(fd, bytes, shortened(count));
    if (kind != 0) return failed<ssize_t>(kind);
    return real(fd, bytes, count);
}

off_t lseek(int fd, off_t offset, int whence) {
    NEXT(lseek);
    const int kind = count_call(file_of_fd(fd), f_lseek);
    if (kind != 0 && kind != short_transfer) return failed<off_t>(kind);
    return real(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
    NEXT(lseek64);
    const int kind = count_call(file_of_fd(fd), f_lseek);
    if (kind != 0 && kind != short_transfer) return failed<off64_t>(kind);
    return real(fd, offset, whence);
}

int ftruncate(int fd, off_t length) {
    NEXT(ftruncate);
    const int kind = count_call(file_of_fd(fd), f_ftruncate);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    NEXT(ftruncate64);
    const int kind = count_call(file_of_fd(fd), f_ftruncate);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return real(fd, length);
}

int fstat(int fd, struct stat* st) {
    NEXT(fstat);
    const int kind = count_call(file_of_fd(fd), f_fstat);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return real(fd, st);
}

int fstat64(int fd, struct stat64* st) {
    NEXT(fstat64);
    const int kind = count_call(file_of_fd(fd), f_fstat);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return real(fd, st);
}

// fcntl's third argument is an int or a pointer; on x86-64 both travel in
// the same register, so it is passed on as a pointer-sized value. A
// duplicate of a watched descriptor (F_DUPFD) is watched too.
int fcntl(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    NEXT(fcntl);
    const file_id file = file_of_fd(fd);
    const int kind = count_call(file, f_fcntl);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    const int result = real(fd, command, argument);
    if (result >= 0 && file != not_watched && (command == F_DUPFD || command == F_DUPFD_CLOEXEC)) watch(result, file);
    return result;
}

int fcntl64(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    NEXT(fcntl64);
    const file_id file = file_of_fd(fd);
    const int kind = count_call(file, f_fcntl);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    const int result = real(fd, command, argument);
    if (result >= 0 && file != not_watched && (command == F_DUPFD || command == F_DUPFD_CLOEXEC)) watch(result, file);
    return result;
}

// (Named like the lock structure, which it hides, as in the C library.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int flock(int fd, int operation) {
    NEXT(flock);
    const int kind = count_call(file_of_fd(fd), f_flock);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return real(fd, operation);
}
#pragma GCC diagnostic pop

int fsync(int fd) {
    NEXT(fsync);
    const int kind = count_call(file_of_fd(fd), f_fsync);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return real(fd);
}

int fdatasync(int fd) {
    NEXT(fdatasync);
    const int kind = count_call(file_of_fd(fd), f_fsync);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return real(fd);
}

int close(int fd) {
    NEXT(close);
    const file_id file = file_of_fd(fd);
    const int kind = count_call(file, f_close);
    const int result = real(fd);
    if (result == 0 || errno != EBADF) watch(fd, not_watched);
    if (kind != 0 && kind != short_transfer) return failed<int>(kind);
    return result;
}

void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
    NEXT(mmap);
    return map_through(real, address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, std::size_t length, int protection, int flags, int fd, off64_t offset) {
    NEXT(mmap64);
    return map_through(real, address, length, protection, flags, fd, offset);
}

int stat(const char* path, struct stat* st) {
    NEXT(stat);
    const int kind = stat_fault(path);
    return kind != 0 ? failed<int>(kind) : real(path, st);
}

int stat64(const char* path, struct stat64* st) {
    NEXT(stat64);
    const int kind = stat_fault(path);
    return kind != 0 ? failed<int>(kind) : real(path, st);
}

int lstat(const char* path, struct stat* st) {
    NEXT(lstat);
    const int kind = stat_fault(path);
    return kind != 0 ? failed<int>(kind) : real(path, st);
}

int lstat64(const char* path, struct stat64* st) {
    NEXT(lstat64);
    const int kind = stat_fault(path);
    return kind != 0 ? failed<int>(kind) : real(path, st);
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
    NEXT(fstatat);
    const int kind = stat_fault(path);
    return kind != 0 ? failed<int>(kind) : real(dirfd, path, st, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* st, int flags) {
    NEXT(fstatat64);
    const int kind = stat_fault(path);
    return kind != 0 ? failed<int>(kind) : real(dirfd, path, st, flags);
}

}  // extern "C"
