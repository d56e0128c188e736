// The baseline for reading a data list on one thread: map the file, parse
// each value with fast_float::from_chars into a float, sum, print the sum.
// Built only where the fast_float header is installed (libfast-float-dev).
// Usage: fast_float_list FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fast_float/fast_float.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fast_float_list FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) return 1;
    const char* p = static_cast<const char*>(map);
    const char* const end = p + size;
    // The control record, then the count line.
    p = static_cast<const char*>(std::memchr(p, '\n', size)) + 1;
    const long count = std::strtol(p, nullptr, 10);
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))) + 1;
    float sum = 0.0f;
    long n = 0;
    while (n < count) {
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) ++p;
        float v;
        const auto r = fast_float::from_chars(p, end, v);
        if (r.ec != std::errc()) break;
        sum += v;
        p = r.ptr;
        ++n;
    }
    std::printf("%ld values: sum %.8g\n", n, static_cast<double>(sum));
    munmap(map, size);
    close(fd);
    return n == count ? 0 : 1;
}
