// The run's trace flag: read from the data file's count line, cleared by a
// series table of more than one decade, and handed by the session to the
// compensated sum as trace_on().
#pragma once

#include <cstdint>

// A logical stored as the list reader stores it: all bits set for true, zero
// for false; only bit 0 is tested.
extern std::int32_t trace_flag;

inline bool trace_on() { return (trace_flag & 1) != 0; }
