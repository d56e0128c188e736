// A seed for a random list when the user gives none.
#pragma once

#include <cstdint>

// 64 bits from the system's random source (getrandom); where it cannot give
// them, a mix of the time and the process id: a seed differs from run to run,
// nothing depends on its quality.
std::uint64_t random_seed();
