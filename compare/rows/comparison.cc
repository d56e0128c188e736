/*
 * Maps a run mode to fixed text, a short key or a title; the strings are literals, so callers
 * never free them.
 */
#include "compare/rows/comparison.h"

const char* series_key(run_mode mode) {
    switch (mode) {
        case run_mode::harmonic: return "harmonic";
        case run_mode::alternating: return "alternating";
        // Leaves the switch for the shared return, which also answers a value outside the
        // enumeration.
        case run_mode::data_list: break;
    }
    return "list";
}

const char* series_title(run_mode mode) {
    switch (mode) {
        case run_mode::harmonic: return "harmonic series 1/i";
        case run_mode::alternating: return "alternating harmonic series (-1)^(i+1)/i";
        case run_mode::data_list: break;
    }
    return "data list";
}
