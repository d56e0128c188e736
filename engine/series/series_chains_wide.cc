// The moves of a chunk of runs with 8 binary32 lanes. This file alone (with
// series_wide.cc) is compiled for AVX2 (see CMakeLists.txt); it is called
// only when the processor has AVX2.
#include "engine/series/series_moves.h"

void compute_moves_wide(const term_runs& runs, int from, int n, const frame& fs, const frame& fc, bool alternating,
                        chunk_moves& mv) {
    compute_moves_lanes<8>(runs, from, n, fs, fc, alternating, mv);
}
