// Bytes of an input file as a message may show them: a file's text goes to
// a terminal, where a control byte could move the cursor or change colours,
// and a field may be a hundred megabytes long.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most `characters` characters of `bytes` (then "..."): printable ASCII
// and whole UTF-8 characters as they are; a tab, CR or LF as \t, \r, \n; a
// backslash as \\; any other byte (a control, DEL, a C1 control, a byte of no
// UTF-8 character) as \xHH. Only the bytes shown are looked at.
std::string shown_text(std::string_view bytes, std::size_t characters = 40);

// The same between single quotes, as messages quote a file's text: '1O'.
std::string quoted_text(std::string_view bytes, std::size_t characters = 40);

// True when every byte of `text` is printable as it is: printable ASCII, a
// blank (space, tab, CR) or part of a whole printable UTF-8 character.
bool is_printable_text(std::string_view text);
