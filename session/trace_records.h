// The trace of the compensated summation, written into the data file.
#pragma once

#include "engine/trace_sink.h"

// The writer of the trace records, the sink the session hands to a traced
// sum: for every step a record " s(i) = x   err  : y" (the first one
// preceded by a record holding one blank), and at the end an empty record
// and the record " s    = s   s_err: c".
extern const trace_sink trace_records;
