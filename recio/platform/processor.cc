// The processor's features: the one place that asks the processor.
#include "base/processor_features.h"

bool processor_has_avx2() {
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;  // AVX2 is x86's: elsewhere the series code's portable lanes run
#endif
}
