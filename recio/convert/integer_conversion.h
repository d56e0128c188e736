// Conversions of a numeric value into a 32-bit integer item.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// An optional sign followed by decimal digits only, within
// -2147483648 .. 2147483647; anything else is no value.
std::optional<std::int32_t> decimal_to_int32(std::string_view chars);

// A real value (see decimal_to_binary64) rounded to binary64 and truncated
// toward zero; no value when it is not finite or the truncated value lies
// outside the 32-bit range (3e9 is refused, as the same count in digits is).
std::optional<std::int32_t> real_to_int32(std::string_view chars);
