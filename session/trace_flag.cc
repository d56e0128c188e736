/*
 * Holds the one trace flag of the process, initially false.
 */
#include "session/trace_flag.h"

std::int32_t trace_flag = 0;
