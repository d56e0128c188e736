// The hook through which the compensated summation shows its work. The
// caller decides whether a sum is traced by handing compensated_sum a sink or
// none (the engine keeps no trace state of its own); the sink decides where
// the values go.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// Where the trace points of compensated_sum deliver their values.
struct trace_sink {
    // Step trace point: step index i (2..n), new running sum x, error of the step y.
    void (*step)(std::int32_t i, binary32 x, binary32 y);
    // Closing trace point: final running sum s and correction c.
    void (*close)(binary32 s, binary32 c);
};
