// The series decade's full blocks with 8 binary32 lanes. This file alone is
// compiled for AVX2 (see CMakeLists.txt); it is called only when the
// processor has AVX2.
#include "engine/series_pipeline.h"

void run_full_blocks_wide(bool alternating, std::int32_t full_blocks, binary32* terms, decade_state& st) {
    if (alternating) {
        run_full_blocks<true, 8>(full_blocks, terms, st);
    } else {
        run_full_blocks<false, 8>(full_blocks, terms, st);
    }
}
