/*
 * Stores the sink's address, not a copy: it must outlive its use.
 */
#include "engine/trace_sink.h"

namespace {
const trace_sink* installed_sink = nullptr;
}

void set_trace_sink(const trace_sink* sink) { installed_sink = sink; }

const trace_sink* current_trace_sink() { return installed_sink; }
