// Opening a data file that must never be written.
#pragma once

#include "recio/platform/files.h"

// Opens an existing file for reading only: never created, truncated, locked
// or written, its times left as they are (a read may still move its access
// time, as any reader does). The open does not wait for a FIFO's writer; the
// descriptor blocks as usual afterwards. A directory is refused with EISDIR
// and anything that cannot be positioned (a FIFO, a socket) with ESPIPE,
// exactly as where the file is opened for writing its results back, so that
// both open the same files. The descriptor is above the standard streams.
opened_file open_read_only(const char* path);
