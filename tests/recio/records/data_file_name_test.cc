/*
 * Checks how the name given for the data file becomes a full path or a console device, with
 * /home/u as the current directory in the tables. Typed names lose blanks and NULs at their ends
 * and are compared with the console names; names given as written skip both steps. In either case
 * "." and ".." are then resolved in the text of the path. The last two tests cover the length
 * limit and an unknown directory.
 */
#include <string>

#include <gtest/gtest.h>

#include "recio/records/data_file_name.h"

namespace {

TEST(DataFileName, PreparedNames) {
    struct name_case {
        std::string typed;
        std::string name;
        console_device device;
    };
    // With "/home/u/" before it the path would have 8 + 250 = 258 characters, just over what is
    // accepted.
    const std::string long_component(250, 'l');
    // Console names match in any case and keep the case typed, except "user", which becomes CON.
    // An extension is dropped after con and err, but makes user and conin$ ordinary files.
    const name_case cases[] = {
        {"  values.txt   ", "/home/u/values.txt", console_device::none},
        {std::string("values.txt\0\0  ", 14), "/home/u/values.txt", console_device::none},
        {"../data/./v.txt", "/home/data/v.txt", console_device::none},
        {"/tmp//a/../b", "/tmp/b", console_device::none},
        {"dir/", "/home/u/dir/", console_device::none},
        // A name ending in "/." asks for a directory too: the slash shows
        // why a file of the name before it is not found.
        {"d.dat/.", "/home/u/d.dat/", console_device::none},
        {".", "/home/u/", console_device::none},
        {"", "", console_device::none},
        {"     ", "", console_device::none},
        {"con", "con", console_device::console},
        {"CON.txt", "CON", console_device::console},
        {"user", "CON", console_device::console},
        {"user.txt", "/home/u/user.txt", console_device::none},
        {"conin$", "conin$", console_device::console_input},
        {"CONIN$.x", "/home/u/CONIN$.x", console_device::none},
        {"CONOUT$", "CONOUT$", console_device::console_output},
        {"Err", "Err", console_device::error_output},
        {"err.", "err", console_device::error_output},
        {"NUL", "/home/u/NUL", console_device::none},
        {"console", "/home/u/console", console_device::none},
        // The full path would need 257 characters or more: the name stays as typed.
        {long_component, long_component, console_device::none},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE("typed: [" + c.typed + "]");
        const prepared_name prepared = prepare_data_file_name(c.typed, "/home/u");
        EXPECT_EQ(prepared.name, c.name);
        EXPECT_EQ(prepared.device, c.device);
    }
}

// A name given as written is always a file's: the console names mean the
// console only when typed; nothing is trimmed.
TEST(DataFileName, NamesAsWrittenAreAlwaysFiles) {
    struct name_case {
        std::string written;
        std::string name;
    };
    const name_case cases[] = {
        {"con", "/home/u/con"},         {"CON.dat", "/home/u/CON.dat"}, {"user", "/home/u/user"},
        {"conin$", "/home/u/conin$"},   {"CONOUT$", "/home/u/CONOUT$"}, {"err", "/home/u/err"},
        {"Err.", "/home/u/Err."},       {" con ", "/home/u/ con "},     {"../d/con", "/home/d/con"},
        {"/dev/../tmp/ERR", "/tmp/ERR"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE("written: [" + c.written + "]");
        const prepared_name prepared = prepare_data_file_name_as_written(c.written, "/home/u");
        EXPECT_EQ(prepared.device, console_device::none);
        EXPECT_EQ(prepared.name, c.name);
        // The text to open stays untouched, even where the name shown is shortened:
        // "/dev/../tmp/ERR" is opened as it stands but shown as "/tmp/ERR".
        EXPECT_EQ(prepared.open_as, c.written);
    }
}

TEST(DataFileName, OnlyTheFirst256CharactersCount) {
    std::string kept(256, 'a');
    // The leading slash makes the name absolute, so "/x" is not put before it and the result is
    // exactly the 256 characters kept.
    kept[0] = '/';
    EXPECT_EQ(prepare_data_file_name(kept + "bbbb", "/x").name, kept);
}

TEST(DataFileName, RelativeNameWithoutKnownDirectoryStaysAsTyped) {
    // The blanks still go, but ".." is left alone: without a directory no full path is made.
    EXPECT_EQ(prepare_data_file_name(" a/../b ", "").name, "a/../b");
}

}  // namespace
