#include "recio/platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "recio/platform/files.h"

namespace {

// The file an output name leads to: links followed, as an open would follow
// them, so that the new file replaces the file the link points to and not
// the link. A name that does not exist yet stays as it is.
std::string followed(const char* path) {
    char* real = realpath(path, nullptr);
    if (real == nullptr) return path;
    std::string result = real;
    std::free(real);
    return result;
}

// The permissions a new file gets: those of the file it replaces, or 0666
// less the umask (which can only be read by setting it).
mode_t permissions_for(const std::string& target) {
    struct stat st{};
    if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Creates a new file named after `pattern` (ending in XXXXXX), its name into
// `path`. An interrupted attempt starts again from the pattern: a failed
// mkostemp may have filled in the X's.
int create_unique(const std::string& pattern, std::string& path) {
    return retry_interrupted([&] {
        path = pattern;
        return mkostemp(path.data(), O_CLOEXEC);
    });
}

}  // namespace

// Writes everything and closes `fd`, whatever happens; the first error
// wins. A file that is to replace another (`mode` given) first gets that
// mode and is synced, so that it is whole on the disk before the rename.
bool write_and_close(int fd, std::string_view bytes, int& error, const mode_t* mode) {
    bool ok = write_all(fd, bytes.data(), bytes.size(), error);
    if (ok && mode != nullptr && retry_interrupted([&] { return fchmod(fd, *mode); }) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && mode != nullptr && retry_interrupted([&] { return fsync(fd); }) != 0) {
        error = errno;
        ok = false;
    }
    int close_error = 0;
    if (!close_file(fd, close_error) && ok) {
        error = close_error;
        ok = false;
    }
    return ok;
}

bool write_whole_file(const char* path, std::string_view bytes, int& error) {
    // Something that is not a regular file (a pipe, a terminal, /dev/null)
    // takes the bytes as a stream: there is nothing to replace.
    struct stat st{};
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        const int fd = above_standard_streams(
            retry_interrupted([&] { return open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY); }));
        if (fd < 0) {
            error = errno;
            return false;
        }
        return write_and_close(fd, bytes, error);
    }
    // The new contents go into a temporary file in the target's folder
    // (rename works within one file system only), synced, then renamed over
    // the target in one step: the target is the old file or the new one,
    // never a torn one, whenever the process or the system stops. On any
    // failure the temporary file is removed and the old file is left as it was.
    const std::string target = followed(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string pattern = folder + "." + base + ".XXXXXX";
    std::string temporary;
    const int fd = above_standard_streams(create_unique(pattern, temporary));
    if (fd < 0) {
        error = errno;
        return false;
    }
    const mode_t mode = permissions_for(target);
    bool ok = write_and_close(fd, bytes, error, &mode);
    if (ok && retry_interrupted([&] { return rename(temporary.c_str(), target.c_str()); }) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool same_existing_file(const char* a, const char* b) {
    struct stat sa{}, sb{};
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool names_open_file(const char* path, int fd) {
    struct stat sp{}, sf{};
    if (stat(path, &sp) != 0 || fstat(fd, &sf) != 0) return false;
    return sp.st_dev == sf.st_dev && sp.st_ino == sf.st_ino;
}

bool write_temporary_file(std::string_view bytes, std::string& path, int& error) {
    const char* folder = std::getenv("TMPDIR");
    const std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/sumerr-compare-XXXXXX";
    const int fd = above_standard_streams(create_unique(pattern, path));
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (write_and_close(fd, bytes, error)) return true;
    unlink(path.c_str());
    return false;
}

void remove_file(const char* path) { unlink(path); }
