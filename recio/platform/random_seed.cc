/*
 * Takes a seed from the kernel without waiting, or mixes one when fewer than eight bytes come.
 */
#include "recio/platform/random_seed.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

std::uint64_t random_seed() {
    std::uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds stay below 2^30, clear of the process id from bit 40 up.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000007u ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(getpid()) << 40);
}
