// The free-form list reader: values separated by blanks, commas, slashes and
// record ends, with nulls, repeat forms and a terminating slash. Each failure
// ends the statement through source.fail(n): 24 end of input, 59 syntax,
// 64 conversion, 41 no token buffer. Values stored before it keep them.
#pragma once

#include "recio/input/list_item.h"
#include "recio/input/list_scan_state.h"
#include "recio/records/record_source.h"

// Starts a statement: resets the state, obtains the token buffer and fetches
// the first record, so what an earlier statement left unread is never seen.
void begin_list_read(list_scan_state& state, record_source& source);

// Transfers one item (every element of an array item, in order).
void read_list_item(list_scan_state& state, record_source& source, const list_item& item);

// Ends the statement: releases the token buffer; drops the rest of the
// record, a pending repeat count and the slash.
void end_list_read(list_scan_state& state);
