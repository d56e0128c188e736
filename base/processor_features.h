// What the processor offers beyond the x86-64 baseline, asked once. Only the
// platform layer asks the processor (recio/platform/processor.cc holds the
// one definition); the layers above see the answer through this.
#pragma once

// True when the processor runs AVX2 instructions: the series code's 8-lane
// variants may run.
bool processor_has_avx2();

// The processors this process may run on (its affinity: `taskset` narrows
// it), at least 1: how many workers side by side keep them busy. Results
// never depend on it, only how soon they come.
int processors_available();
