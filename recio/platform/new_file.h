// Creating a file that must not exist yet, whole or not at all.
#pragma once

#include <string_view>

enum class new_file_result { created, exists, failed };

// Writes `bytes` to a temporary file in the folder of `path`, syncs it and
// gives it the name `path` only if no file of that name exists (the check and
// the naming are one step, so a file created meanwhile is never replaced).
// The file gets permissions 0666 less the umask. On `exists` and `failed`
// nothing is left behind; `failed` comes with the errno value in `error`.
new_file_result create_new_file(const char* path, std::string_view bytes, int& error);

// True when a file (or anything else) of that name exists, links included.
bool name_taken(const char* path);
