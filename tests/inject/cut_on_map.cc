// A library preloaded into sumerr by the mapped-reading test: it stands in
// for another process that truncates the data file while it is read. Right
// after the program maps a file whose name ends in SUMERR_CUT_ON_MAP, the file
// is cut to its first SUMERR_CUT_KEEP bytes, so that reading the mapping past
// them meets pages that are gone (a bus error), every time.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool names_the_file(int fd) {
    const char* wanted = std::getenv("SUMERR_CUT_ON_MAP");
    if (wanted == nullptr || fd < 0) return false;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return false;
    const std::size_t length = static_cast<std::size_t>(n), suffix = std::strlen(wanted);
    return length >= suffix && std::memcmp(path + length - suffix, wanted, suffix) == 0;
}

}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    using mmap_call = void* (*)(void*, size_t, int, int, int, off_t);
    static const auto next = reinterpret_cast<mmap_call>(dlsym(RTLD_NEXT, "mmap"));
    void* const mapped = next(address, length, protection, flags, fd, offset);
    if (mapped != MAP_FAILED && names_the_file(fd)) {
        const char* keep = std::getenv("SUMERR_CUT_KEEP");
        if (ftruncate(fd, keep != nullptr ? std::atol(keep) : 0) != 0) std::abort();
    }
    return mapped;
}
