// The processor's rounding mode set for a scope (fesetround), and put back
// after it: for the tests that hold the companion's roundings to the
// hardware's own. A loop run under it is compiled with
// [[gnu::optimize("rounding-math")]], so that the compiler keeps every
// operation where it stands.
#pragma once

#include <cfenv>

class processor_rounding {
public:
    explicit processor_rounding(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~processor_rounding() { std::fesetround(saved_); }
    processor_rounding(const processor_rounding&) = delete;
    processor_rounding& operator=(const processor_rounding&) = delete;

private:
    int saved_;
};
