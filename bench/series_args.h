// The arguments of the whole-program series baselines: N [alt].
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct series_args {
    int decades;
    bool alternating;
};

// False (after a usage line on standard error) unless 1 <= N <= 9.
inline bool parse_series_args(int argc, char** argv, const char* program, series_args& out) {
    out.decades = argc >= 2 ? std::atoi(argv[1]) : 0;
    out.alternating = argc >= 3 && std::strcmp(argv[2], "alt") == 0;
    if (out.decades >= 1 && out.decades <= 9) return true;
    std::fprintf(stderr, "usage: %s N [alt]    (1 <= N <= 9)\n", program);
    return false;
}
