// sumerr-compare --generate: a new data list of chosen condition number.
#pragma once

#include <string>
#include <vector>

#include "base/arithmetic.h"
#include "compare/arguments.h"

// The data list as sumerr reads it: the title line, the count line "N F",
// then the values, five to a line, each with 9 significant digits, which
// sumerr's reading (decimal to binary64, then to binary32) gives back as the
// same binary32 value. Lines end with LF.
std::string generated_list_text(const std::string& title, const std::vector<binary32>& values);

// Generates the list the options ask for and creates the file: never over an
// existing one (status 2, the file untouched). Prints one line on standard
// output with the condition number reached, and ends the process (0; 38 when
// the file cannot be written).
[[noreturn]] void generate_list_file(const compare_options& options);
