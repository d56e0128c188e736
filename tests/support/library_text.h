// The C library's text of a value, the independent oracle of the tests:
// snprintf for a binary32 value (widened to binary64 first, which is exact),
// format_binary128 for a binary128 value (its formats carry the Q: "%.21Qg").
#pragma once

#include <string>

#include "base/arithmetic.h"

std::string library_text(const char* format, binary32 x);
std::string library_text(const char* format, int precision, binary32 x);  // a "*" precision
std::string library_text(const char* format, binary128 x);
std::string library_text(const char* format, int precision, binary128 x);

// Every bit of the value, ready to paste into a table of cases:
// "0x1.99999ap-4f" for binary32, "0x1.999999999999999999999999999ap-4Q" for binary128.
std::string hexfloat(binary32 x);
std::string hexfloat(binary128 x);
