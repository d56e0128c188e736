// From the name typed for the data file to the name it is opened under.
#pragma once

#include <string>
#include <string_view>

// The console devices a data-file name can stand for.
enum class console_device {
    none,            // an ordinary file
    console,         // CON, USER: reads from standard input, writes to standard output
    console_input,   // CONIN$
    console_output,  // CONOUT$
    error_output,    // ERR
};

struct prepared_name {
    // The name shown in failure texts: the full path of an ordinary file (or
    // the name as typed when no full path of fewer than 257 characters can
    // be had); for a device its name as typed without extension ("CON" for
    // USER).
    std::string name;
    console_device device = console_device::none;
    // The name an ordinary file is opened under: as typed, without the
    // blanks around it. Relative to the current directory, it lets the
    // system resolve links and ".." exactly as the user's shell would; the
    // full path above removes ".." by its text, which can name another file
    // where a link comes before the "..".
    std::string open_as{};
};

// Only this much of the typed value counts.
inline constexpr std::size_t typed_name_limit = 256;
// A full path must be shorter than this to replace the typed name.
inline constexpr std::size_t full_path_limit = 257;

// `typed` is the value read from the console (blank-padded); `current_dir`
// is the current directory, or empty when it is not known.
prepared_name prepare_data_file_name(std::string_view typed, std::string_view current_dir);

// The same for a name given as written (on the command line): nothing
// trimmed, nothing cut off, and always a file: the console names (CON,
// USER, CONIN$, CONOUT$, ERR) are the console only when typed, so a file
// named con.dat or err is opened, never standard input in its place.
prepared_name prepare_data_file_name_as_written(std::string_view name, std::string_view current_dir);

// `path` with "." and ".." components and repeated slashes removed, without
// looking at the file system: links are not followed.
std::string lexically_normal(std::string_view path);
