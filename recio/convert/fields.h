// Rendering of the text, integer and general fields: pure functions, value and
// field in, exactly the field's characters out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/arithmetic.h"

// The item's characters, unchanged and complete.
std::string format_text(std::string_view item);

// Exactly w characters: |v| right-justified, a minus sign before the first
// digit when negative, blanks before; w asterisks when it does not fit.
// A width of 0 or less gives no characters.
std::string format_integer(std::int32_t v, int w);

// The general field w/d with scale factor 1: exactly w characters.
// A binary32 value decides its form on 9 decimals, a binary128 value on 35.
// Every rounding is done once, on the exact binary value, ties to even.
// A width of 0 or less gives no characters; fewer than 1 digit gives w
// asterisks, as does any value whose text does not fit.
std::string format_general(binary32 x, int w, int d);
std::string format_general(binary128 x, int w, int d);
