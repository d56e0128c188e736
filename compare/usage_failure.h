// A wrong command line, as every run of sumerr-compare ends on one.
#pragma once

#include <string>

// The message on standard error, with where the usage is shown, and status 2.
[[noreturn]] void usage_failure(const std::string& message);
