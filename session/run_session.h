// The session: one run of the program, from the prompt to the final key.
#pragma once

#include <string_view>

// Prompt for the data file's name, read the control and parameter records,
// compute the data list or the series table into the data file, show the
// closing message and wait for a key.
void run_session();

// The same run on the data file `name`, given on the command line: the name
// is taken as written (no list reading, no quotes, no blanks trimmed), no
// prompt is shown and no key is waited for. The closing message, which asks
// for that key, is left out with it; the name is always a file's (a console
// name such as CON or ERR means the console only at the prompt); results,
// reports and statuses are those of the same file named at the prompt.
void run_session_on(std::string_view name);
