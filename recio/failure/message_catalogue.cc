/*
 * Holds the report texts as constant data and hands out pointers into it, so a lookup allocates
 * nothing and its result stays valid for the whole run. A message line is made from two templates:
 * the prefix chosen by the entry's severity and the entry's own text. Both still carry their %
 * placeholders, which append_filled replaces later.
 */
#include "recio/failure/message_catalogue.h"

#include <iterator>

namespace {

// Each number appears once; the search stops at the first match, so a second entry with the same
// number would never be found. Entries 63 and 200 are errors, so reporting them returns to the
// caller, while the others are severe and end the process.
constexpr message_entry catalogue[] = {
    {9, severity::severe, "permission to access file denied, unit %d, file %s"},
    {24, severity::severe, "end-of-file during read, unit %d, file %s"},
    {28, severity::severe, "CLOSE error, unit %d, file %s"},
    {29, severity::severe, "file not found, unit %d, file %s"},
    {30, severity::severe, "open failure, unit %d, file %s"},
    {38, severity::severe, "error during write, unit %d, file %s"},
    {39, severity::severe, "error during read, unit %d, file %s"},
    {41, severity::severe, "insufficient virtual memory"},
    {42, severity::severe, "no such device, unit %d, file %s"},
    {43, severity::severe, "file name specification error, unit %d, file %s"},
    {47, severity::severe, "write to READONLY file, unit %d, file %s"},
    {59, severity::severe, "list-directed I/O syntax error, unit %d, file %s"},
    {63, severity::error, "output conversion error, unit %d, file %s"},
    {64, severity::severe, "input conversion error, unit %d, file %s"},
    {66, severity::severe, "output statement overflows record, unit %d, file %s"},
    {68, severity::severe, "variable format expression value error, unit %d, file %s"},
    {98, severity::severe, "cannot allocate memory for the file buffer - out of memory, unit %d, file %s"},
    {157, severity::severe, "Program Exception - access violation"},
    {158, severity::severe, "Program Exception - datatype misalignment"},
    {159, severity::severe, "Program Exception - breakpoint"},
    {160, severity::severe, "Program Exception - single step"},
    {161, severity::severe, "Program Exception - array bounds exceeded"},
    {162, severity::severe, "Program Exception - denormal floating-point operand"},
    {163, severity::severe, "Program Exception - floating stack check"},
    {164, severity::severe, "Program Exception - integer divide by zero"},
    {165, severity::severe, "Program Exception - integer overflow"},
    {166, severity::severe, "Program Exception - privileged instruction"},
    {167, severity::severe, "Program Exception - in page error"},
    {168, severity::severe, "Program Exception - illegal instruction"},
    {169, severity::severe, "Program Exception - noncontinuable exception"},
    {170, severity::severe, "Program Exception - stack overflow"},
    {171, severity::severe, "Program Exception - invalid disposition"},
    {172, severity::severe, "Program Exception - exception code = 0x%lx (%ld)"},
    {179, severity::severe, "Cannot allocate array - overflow on array size calculation."},
    {200, severity::error, "program aborting due to %s event"},
};

// Indexed by the numeric value of severity, so the order must follow the enum: severe is 4 and
// picks the last template. The plain prefix has no %i and so shows no number.
constexpr const char* prefixes[] = {
    "kavlib: ",
    "kavlib: info (%i): ",
    "kavlib: warning (%i): ",
    "kavlib: error (%i): ",
    "kavlib: severe (%i): ",
};

}  // namespace

const message_entry* find_message(std::uint16_t number) {
    // The loop variable has to be a reference: the address returned is that of the table's own
    // element, not of a copy that dies with the loop.
    for (const message_entry& e : catalogue) {
        if (e.number == number) return &e;
    }
    return nullptr;
}

const char* severity_prefix(severity level) {
    const auto i = static_cast<std::size_t>(level);
    // A value beyond the table, possible through a cast, gets the plain prefix instead of a read
    // outside the array.
    return i < std::size(prefixes) ? prefixes[i] : prefixes[0];
}
