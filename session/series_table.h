// The series tables: one row per decade of the harmonic or alternating
// harmonic series.
#pragma once

#include <cstdint>

// 10^k as a 32-bit power: 1 for k = 0, 0 for k < 0, the exact power for
// 1 <= k <= 9. Larger k do not fit; see series_table.
std::int32_t power_of_ten(std::int32_t k);

// The term array's size for a table of n decades: 10^n counted in 64 bits,
// saturating (every count from 2^30 on is refused the same way), 0 for n < 0.
std::int64_t series_array_size(std::int32_t n);

// Writes the title, the header and, for k = 1..n, the row of the first 10^k
// terms to the data file. For n > 9 the term array (10^n elements, counted in
// 64 bits) is beyond what allocate_array creates: report 179 after the title
// and header. For n <= 0 only the title and header are written.
void series_table(std::int32_t n, bool alternating);
