// The processor's features: the one place that asks the processor.
#include "base/processor_features.h"

bool processor_has_avx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
