// The process-wide trace flag and the hook through which the compensated
// summation shows its work. The session sets the flag from the data file and
// the series driver may clear it; both hand trace_on() to compensated_sum,
// which reads no flag of its own.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// A logical stored as the list reader stores it: all bits set for true, zero
// for false; only bit 0 is tested.
extern std::int32_t trace_flag;

inline bool trace_on() { return (trace_flag & 1) != 0; }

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
