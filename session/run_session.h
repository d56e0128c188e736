// The session: one run of the program, from the prompt to the final key.
#pragma once

// Prompt for the data file's name, read the control and parameter records,
// compute the data list or the series table into the data file, show the
// closing message and wait for a key.
void run_session();
