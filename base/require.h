// Checked preconditions: the domain a proof beside a shortcut needs ("runs
// of at most longest_run terms", "round to nearest"), stated where that
// domain begins and checked there in the builds that look for faults.
//
//     SUMERR_REQUIRE(1 <= from && from <= last && last <= max_series_index);
//
// The check is on where the build defines SUMERR_CHECK_PRECONDITIONS (CMake
// sets it for SUMERR_SANITIZE and SUMERR_FUZZ: the sanitizer and fuzz
// builds); elsewhere the condition is compiled out, never evaluated, and
// costs nothing. A failed check throws precondition_failure, whose text
// names the file, the line and the condition: uncaught, the C++ runtime
// prints that text and ends the process (a fuzzer reports it as a crash); a
// test can catch it. A precondition is a promise of the caller's, so a
// failure is a fault of the program, never of its input.
#pragma once

#include <stdexcept>

struct precondition_failure : std::logic_error {
    using std::logic_error::logic_error;
};

// Cold and out of the way of the code it guards.
[[noreturn, gnu::cold, gnu::noinline]] inline void fail_precondition(const char* text) {
    throw precondition_failure(text);
}

#define SUMERR_REQUIRE_TEXT_(line) #line
#define SUMERR_REQUIRE_LINE_(line) SUMERR_REQUIRE_TEXT_(line)

#if defined(SUMERR_CHECK_PRECONDITIONS)
// Whether this build checks them (the tests of the checks run only where it does).
constexpr bool preconditions_checked = true;
#define SUMERR_REQUIRE(condition)                                                                       \
    ((condition) ? static_cast<void>(0)                                                                 \
                 : fail_precondition(__FILE__ ":" SUMERR_REQUIRE_LINE_(__LINE__) ": precondition failed: " \
                                                                                 #condition))
#else
constexpr bool preconditions_checked = false;
// Named but not evaluated, so that a variable used only here is still used.
#define SUMERR_REQUIRE(condition) static_cast<void>(sizeof(!(condition)))
#endif
