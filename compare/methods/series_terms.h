// The terms of the harmonic and alternating harmonic series, a block at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "engine/series/series_runs.h"

// The terms are written and summed a block of this many at a time: small
// enough for the first-level cache, large enough that the per-block work is
// nothing beside the per-term work.
inline constexpr std::int32_t series_block_terms = 2048;

// Writes terms first .. first + count - 1 into out[0 .. count - 1] by
// sumerr's rule: term i = 1 / binary32(i), one binary32 division (i rounded
// to the nearest binary32); for the alternating series, multiplied by
// binary32(+1) for odd i and binary32(-1) for even i (exact), which is what
// flipping a sign from -1 before every term gives. Requires first >= 1,
// count >= 0 and first + count - 1 <= 10^9. With shortcuts, from 2^24 on one
// division per run of equal terms, copied to each (series_terms_by_runs);
// term_by_term, one division per term. The same terms.
void series_terms(std::int64_t first, std::int32_t count, bool alternating, binary32* out,
                  evaluation how = evaluation::shortcuts);

// series_terms by runs for a block that lies wholly at or after 2^24
// (first >= 2^24): the runs are filled a batch at a time into `runs` (the
// caller's, so that it is not cleared for every block), each batch's terms
// are written and the batch is handed to `take_runs`, in order, so that a
// caller who also wants the runs fills them once.
void series_terms_by_runs(std::int64_t first, std::int32_t count, bool alternating, binary32* out, term_runs& runs,
                          const std::function<void(const term_runs&)>& take_runs);
