// The series decade's full blocks with 8 binary32 lanes. This file alone is
// compiled for AVX2 (see CMakeLists.txt); it is called only when the
// processor has AVX2.
#include "engine/series/series_pipeline.h"

void run_full_blocks_wide(bool alternating, bool track, std::int32_t first_index, std::int32_t full_blocks,
                          binary32* terms, decade_state& st) {
    run_full_blocks_lanes<8>(alternating, track, first_index, full_blocks, terms, st);
}
