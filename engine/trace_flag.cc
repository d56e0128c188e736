/*
 * Keeps the flag, initially false, and one sink pointer, initially null, independently.
 */
#include "engine/trace_flag.h"

std::int32_t trace_flag = 0;

namespace {
const trace_sink* installed_sink = nullptr;
}

void set_trace_sink(const trace_sink* sink) { installed_sink = sink; }

const trace_sink* current_trace_sink() { return installed_sink; }
