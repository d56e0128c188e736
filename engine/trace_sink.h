// The hook through which the compensated summation shows its work. The
// caller decides whether a sum is traced (compensated_sum takes it as an
// argument and reads no flag of its own); the sink decides where the values go.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// Where the trace points of compensated_sum deliver their values. The session
// installs the writer of the trace records; with no sink installed a trace
// point does nothing.
struct trace_sink {
    // Step trace point: step index i (2..n), new running sum x, error of the step y.
    void (*step)(std::int32_t i, binary32 x, binary32 y);
    // Closing trace point: final running sum s and correction c.
    void (*close)(binary32 s, binary32 c);
};

void set_trace_sink(const trace_sink* sink);
const trace_sink* current_trace_sink();
