// The trace of the compensated summation, written into the data file.
#pragma once

// Installs the writer of the trace records as the engine's trace sink: for
// every step a record " s(i) = x   err  : y" (the first one preceded by a
// record holding one blank), and at the end an empty record and the record
// " s    = s   s_err: c".
void install_trace_records();
