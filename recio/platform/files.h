// Files, descriptors and the current directory: every file-system and
// descriptor call of the program is here. Functions report failure through
// their result and leave the errno value in `error` where one is asked for.
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

inline constexpr int standard_input_fd = 0;
inline constexpr int standard_output_fd = 1;
inline constexpr int standard_error_fd = 2;

enum class file_kind { regular, terminal, other, closed };

file_kind kind_of(int fd);

// Runs a system call again for as long as a signal interrupts it (-1 with
// EINTR). Every call on a file goes through here but close (on Linux its
// descriptor is gone even when it reports EINTR, which therefore counts as
// closed) and read and write, which loop themselves.
template <typename Call>
auto retry_interrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// A descriptor opened without waiting (for the other end of a FIFO, for a
// device) made blocking as usual once it is known what it is; false with
// the errno value in `error`.
bool clear_non_blocking(int fd, int& error);

// A descriptor of 0, 1 or 2 (the process was started with a standard stream
// closed) would make a file of ours that stream: the console output, or the
// reports, would land in it. Returns the descriptor moved to 3 or above (the
// original closed), or -1 with errno set; descriptors above 2 come back as
// they are. Locks belong to the open file description and move with it.
int above_standard_streams(int fd);

// True when both descriptors lead to the same file (device and inode).
bool same_file(int a, int b);

// What a refused open means, for the layers above to choose their report by
// (they never see errno values, only pass them on for the system's text).
enum class open_refusal {
    not_found,            // no such file, or a part of the path is no folder
    access_denied,        // refused by permissions or a read-only file system
    no_such_device,       // a device file without its device
    bad_name,             // a name the system cannot take
    too_many_open_files,  // the process's or the system's limit
    device,               // a character or block device: no file to write results into
    other,                // anything else: a FIFO, a socket, a folder, an I/O error
};

struct opened_file {
    int fd = -1;
    bool read_only = false;  // writes must be refused
    int error = 0;           // errno of the failure when fd < 0
    open_refusal refusal = open_refusal::other;  // what the failure is, when fd < 0
};

// Opens an existing file for reading and writing, never creating or
// truncating it, and takes write locks on the whole file that other
// processes honour (an open-file-description lock and flock). Where writing
// is refused the file is opened for reading only; where another process
// holds either lock the descriptor is kept but marked read-only; where the
// file system keeps no locks (ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL) the file is
// used unguarded. A FIFO or a socket is refused with ESPIPE, a character or
// block device as open_refusal::device. What comes back is always a regular
// file. Any other failure of the calls after the open (fstat, fcntl, flock)
// is a refusal of kind `other` with its errno value, never taken for an
// answer ("not a regular file", "no lock"). Interrupted calls are repeated.
opened_file open_existing(const char* path);

// Opens an existing file for reading only, for a program that never writes
// it: never created, truncated, locked or written, its times left as they
// are. Refuses what open_existing refuses, the same way: a directory
// (EISDIR), a FIFO or a socket (ESPIPE), a device; the open never waits.
opened_file open_read_only(const char* path);

// What a file that is only read turned out to be, for a reader that takes
// any input a shell can name: a regular file can be mapped; a stream (a pipe,
// a FIFO, a terminal, a socket, a block device, the null device) is read
// until its end; a character device that is neither a terminal nor the null
// device (/dev/zero, /dev/urandom, /dev/kmsg) gives bytes for ever, or waits
// for ever, and is never read.
enum class input_kind { regular, stream, endless_device };

struct opened_input {
    int fd = -1;
    input_kind kind = input_kind::stream;
    int error = 0;                               // errno of the failure when fd < 0
    open_refusal refusal = open_refusal::other;  // what the failure is, when fd < 0
};

// The kind of the file behind an open descriptor (standard input).
input_kind input_kind_of(int fd);

// Opens `path` for reading only (never created, truncated, locked or written)
// and tells its kind. A FIFO is opened the way every reader opens one, waiting
// for its writer (a pipe named /dev/fd/N or /dev/stdin already has one);
// anything else opens without waiting. A directory is refused with EISDIR; an
// endless device is opened, and its kind says so: the caller refuses it
// before reading. Interrupted calls are repeated.
opened_input open_input(const char* path);

// One read or write moves at most this many bytes; longer transfers go in
// chunks of this size.
inline constexpr std::size_t max_transfer_bytes = 131072;

// One read of at most `size` (and at most max_transfer_bytes) bytes, repeated when a signal interrupts it.
// Returns the count (0 at the end of the input) or -1 with `error` set.
ssize_t read_some(int fd, char* into, std::size_t size, int& error);

// Writes all bytes, in chunks of at most 131072 bytes. `written`, when
// given, receives how many went out, also when a later chunk failed.
bool write_all(int fd, const char* bytes, std::size_t size, int& error, std::size_t* written = nullptr);

// True when every write on fd goes to the end of the file (O_APPEND): its
// position says nothing about where the next bytes land.
bool appends(int fd);

// Moves the file position by `delta` bytes from where it is.
bool move_position(int fd, off_t delta, int& error);

// Cuts the file at its current position.
bool cut_here(int fd, int& error);

// Moves the file position back by `bytes` and cuts the file there: takes
// back the last bytes written.
bool take_back(int fd, std::size_t bytes, int& error);

bool close_file(int fd, int& error);

// The current directory into `into`; false when it does not fit or is unknown.
bool current_directory(char* into, std::size_t size);

// The errno value for a descriptor that is not open (a unit used before it
// was connected), and whether `error` is that value (a standard stream the
// process was started without).
int descriptor_not_open_error();
bool is_descriptor_not_open(int error);

// The system's text for an errno value, in `scratch` or static storage.
const char* system_text(int error, char* scratch, std::size_t size);

// Broken pipes and files over the size limit come back from write as errors
// instead of ending the process.
void ignore_write_signals();
