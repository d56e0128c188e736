// A library preloaded into sumerr or sumerr-compare by the fault-injection
// test: it fails the N-th allocation of a run (the allocator returns null,
// errno ENOMEM) and counts the allocations a run makes.
//
// Configured by the environment, read once when counting begins:
//   SUMERR_FAIL_ALLOCATION   N: the N-th allocation counted (from 1) fails;
//                            unset or 0: none does
//   SUMERR_ALLOCATION_COUNT  a path: after every allocation counted it holds
//                            the number counted so far
//
// Counted: malloc, calloc, realloc (to a size above 0; to 0 it frees),
// reallocarray, memalign, aligned_alloc, posix_memalign, valloc and pvalloc,
// on every thread. operator new and the C library's own allocations (a
// stream buffer, a path resolved by realpath, a thread's bookkeeping) all
// come through malloc, so they are counted too. free is left alone: what is
// allocated here comes from the C library's allocator, which frees it.
//
// Counting begins at the main thread's first sigaltstack call. The program
// installs its handling of a failed allocation (a report, never an exception
// out of it) at the start of its process entry, and that first sigaltstack
// comes right before it: init_failure_handling gives the main thread its
// alternate signal stack, sets the handlers of processor exceptions, then
// takes a reserve for the report (a new that may fail: it is no more than a
// reserve) and installs the handler of a failed new. What is allocated
// before (the C++ runtime's start-up, the C library's, the arguments) would
// fail in any program alike and is no part of what is tested. The thread
// that takes console events is started just before and makes its own
// sigaltstack call, maybe first: only the main thread's counts.
//
// The allocators are the C library's own entry points (__libc_malloc and the
// rest), never looked up with dlsym, which may allocate itself and would
// come back here. Everything else is plain static state and system calls:
// the interposers run on every thread, before main and after exit has begun.
// (Not for sanitizer builds: their runtime replaces the allocator, and
// memory from here would reach its free.)
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "raw_file.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

bool counting = false;
long fail_at = 0;
const char* count_path = nullptr;
long counted = 0;

long number_of(const char* text) {
    long n = 0;
    for (const char* p = text; p != nullptr && *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
    return n;
}

void start_counting() {
    fail_at = number_of(std::getenv("SUMERR_FAIL_ALLOCATION"));
    count_path = std::getenv("SUMERR_ALLOCATION_COUNT");
    __atomic_store_n(&counting, true, __ATOMIC_RELEASE);
}

// The count so far, written whole with system calls only, so that it is
// there however the process ends.
void write_count(long n) {
    char text[24];
    char* end = text + sizeof text;
    char* p = end;
    *--p = '\n';
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    write_raw_file(count_path, p, static_cast<std::size_t>(end - p));
}

// Counts one allocation; true when it is the one to fail.
bool fails_now() {
    if (!__atomic_load_n(&counting, __ATOMIC_ACQUIRE)) return false;
    const long n = __atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED);
    if (count_path != nullptr && *count_path != '\0') write_count(n);
    return n == fail_at;
}

void* refused() {
    errno = ENOMEM;
    return nullptr;
}

}  // namespace

extern "C" {

int sigaltstack(const stack_t* stack, stack_t* old) {
    if (!__atomic_load_n(&counting, __ATOMIC_ACQUIRE) && syscall(SYS_gettid) == getpid()) start_counting();
    return static_cast<int>(syscall(SYS_sigaltstack, stack, old));
}

void* malloc(std::size_t size) { return fails_now() ? refused() : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) { return fails_now() ? refused() : __libc_calloc(count, size); }

void* realloc(void* old, std::size_t size) {
    if (size > 0 && fails_now()) return refused();  // a block given stays as it was
    return __libc_realloc(old, size);
}

void* reallocarray(void* old, std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return refused();
    return realloc(old, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return fails_now() ? refused() : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return fails_now() ? refused() : __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    // A power of two, a multiple of a pointer's size, as the C library asks.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0) return EINVAL;
    if (fails_now()) return ENOMEM;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *result = p;
    return 0;
}

void* valloc(std::size_t size) { return fails_now() ? refused() : __libc_valloc(size); }

void* pvalloc(std::size_t size) { return fails_now() ? refused() : __libc_pvalloc(size); }

}  // extern "C"
