// Walking the calling thread's stack and naming the module of an address:
// every unwinder and dynamic-loader call of the program is here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct frame_walk {
    std::uintptr_t* pcs;      // filled innermost first
    std::size_t capacity;
    std::size_t count = 0;
    // True when the walk reached the outermost frame of the thread (or
    // stopped because `pcs` was full); false when a step failed.
    bool reached_end = false;
};

// Fills `walk` with the instruction addresses of the active frames. In a
// signal handler the frame interrupted by the signal shows its exact
// faulting address. Returns false when the walk could not be started.
bool walk_stack(frame_walk& walk);

// Loads what the unwinder needs ahead of time, so that the first walk made
// from a signal handler need not load anything.
void prepare_unwinder();

struct frame_module {
    std::string_view image;   // the module's file name without directory; empty when unknown
    std::uintptr_t base = 0;  // where the module is loaded
};

frame_module module_of(std::uintptr_t pc);
