// The width of the step index field of a trace record.
#pragma once

#include <cstdint>

// 1 for 0; otherwise truncate(log10(binary32(|i|)) + 1.0), the logarithm
// rounded to binary32 and the addition done in binary32; one more for a
// negative i. For most indices this is the number of decimal digits; the
// binary32 logarithm gives one position more to a few indices just below a
// power of ten (9999995..9999999, 99999836..99999999, 999998881..999999999).
std::int32_t digit_count(std::int32_t i);
