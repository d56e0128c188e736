#include "recio/platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "recio/platform/files.h"

namespace {

// Writes everything and closes `fd`, whatever happens; the first error wins.
bool write_and_close(int fd, std::string_view bytes, int& error) {
    bool ok = write_all(fd, bytes.data(), bytes.size(), error);
    int close_error = 0;
    if (!close_file(fd, close_error) && ok) {
        error = close_error;
        ok = false;
    }
    return ok;
}

}  // namespace

bool write_whole_file(const char* path, std::string_view bytes, int& error) {
    const int fd = above_standard_streams(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd < 0) {
        error = errno;
        return false;
    }
    return write_and_close(fd, bytes, error);
}

bool same_existing_file(const char* a, const char* b) {
    struct stat sa{}, sb{};
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool write_temporary_file(std::string_view bytes, std::string& path, int& error) {
    const char* folder = std::getenv("TMPDIR");
    path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/sumerr-compare-XXXXXX";
    const int fd = above_standard_streams(mkostemp(path.data(), O_CLOEXEC));
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (write_and_close(fd, bytes, error)) return true;
    unlink(path.c_str());
    return false;
}

void remove_file(const char* path) { unlink(path); }
