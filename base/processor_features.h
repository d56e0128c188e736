// What the processor offers beyond the x86-64 baseline, asked once. Only the
// platform layer asks the processor (recio/platform/processor.cc holds the
// one definition); the layers above see the answer through this.
#pragma once

// True when the processor runs AVX2 instructions: the series code's 8-lane
// variants may run.
bool processor_has_avx2();
