// The processor's features: the one place that asks the processor.
#include "base/processor_features.h"

#include <sched.h>

bool processor_has_avx2() {
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;  // AVX2 is x86's: elsewhere the series code's portable lanes run
#endif
}

int processors_available() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}
