// What a term loop takes where a row does not sum a method: for its note,
// never for a value.
#pragma once

#include <cstdint>

#include "compare/formats/number_format.h"

// What a term loop of every method takes for `terms` terms in `format`, in
// seconds, from the per-term cost measured (term_loop_costs.cc); with
// `orders`, one of the methods summed only when asked for (order_sums.h).
double term_loop_seconds(number_format format, std::int64_t terms, bool orders = false);
