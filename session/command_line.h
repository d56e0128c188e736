// The command line. What sumerr computes comes from its data file, never
// from arguments; only the two questions every Linux tool answers are taken
// from the command line, and only when asked alone, and the data file's name
// given alone, the Linux way, in place of the prompt; any other command line
// runs exactly as one without arguments.
#pragma once

#include <string>
#include <string_view>

enum class command_request { run_session, run_named_file, show_help, show_version };

// show_help for exactly one argument "--help", show_version for exactly one
// argument "--version", run_named_file for exactly one argument that does not
// begin with "-" (the data file's name, argv[1]), run_session for anything
// else (no arguments, other arguments, more arguments).
command_request read_command_line(int argc, const char* const* argv);

// The short usage printed by --help.
std::string_view help_text();

// "sumerr " and the version, then a line end: what --version prints.
std::string version_text();

// Prints `text` on standard output. Returns the exit status: exit_normal when
// all of it was written, exit_answer_unwritten (after a line on standard
// error) when it could not be.
int print_answer(std::string_view text);
