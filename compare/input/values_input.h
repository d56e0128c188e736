// The file of sumerr-compare --values, whatever its kind: a regular file is
// mapped, anything else (standard input, a pipe, <(cmd), a FIFO, a terminal)
// read as a stream to its end; a device that never ends is refused before
// anything is read. Its bytes are a NumPy array (they begin with the array
// format's magic string) or text.
#pragma once

#include <string>

#include "compare/input/decimal_in_format.h"
#include "compare/input/values_list.h"

// Reads `path` ("-": standard input), which messages call `name`. The notes
// and the error come back as whole sentences that begin with `name` ("v.txt
// line 3: 'x' is not a number", "cannot read v.txt: No such file or
// directory"). Statuses: 29 the file is not found; 30 it cannot be opened or
// read, or is a device that never ends; a name ending in .npy whose bytes are
// no array file, 59; the rest as the text and array readers give them
// (text_values.h, npy_values.h).
values_list read_values_file(const std::string& path, const std::string& name, const values_format& format,
                             const values_column& column);
