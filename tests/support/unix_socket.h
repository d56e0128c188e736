// A listening socket in the file system, for tests of files that are not
// files.
#pragma once

#include <string>

// Binds a stream socket to `path` and listens on it; returns its descriptor
// (close it when done), or -1 when the path is too long or the system refuses.
int listening_socket(const std::string& path);
