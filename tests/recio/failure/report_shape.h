// Checking a report on a redirected error stream: the exact message lines,
// then a traceback whose header is exact and whose frame lines have the
// fixed shape (their addresses differ from build to build).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"

inline const std::string traceback_header =
    "Image              PC        Routine            Line        Source             ";

// Image in 17 characters, two blanks, 8 upper-case hexadecimal digits, then
// the unknown routine, line and source.
inline bool is_frame_line(const std::string& line, const std::string& end) {
    const std::string tail = "  Unknown               Unknown  Unknown";
    if (line.size() != 17 + 2 + 8 + tail.size() + end.size() || !line.ends_with(end)) return false;
    if (line.substr(0, 17).find_first_of("\r\n") != std::string::npos || line.substr(17, 2) != "  ") return false;
    if (line.substr(19, 8).find_first_not_of("0123456789ABCDEF") != std::string::npos) return false;
    return line.substr(27, tail.size()) == tail;
}

// `err` holds `message_lines` (each with its own line end) followed by a
// traceback whose lines end with `end`. Returns the frame lines.
inline std::vector<std::string> expect_report(const std::string& err, const std::vector<std::string>& message_lines,
                                              const std::string& end = "\r\n") {
    std::string expected_start;
    for (const std::string& line : message_lines) expected_start += line;
    EXPECT_EQ(err.substr(0, expected_start.size()), expected_start);
    const std::string rest = err.size() > expected_start.size() ? err.substr(expected_start.size()) : "";
    EXPECT_EQ(rest.substr(0, traceback_header.size() + end.size()), traceback_header + end);
    std::vector<std::string> frames;
    std::size_t at = traceback_header.size() + end.size();
    while (at < rest.size()) {
        std::size_t stop = rest.find(end, at);
        stop = stop == std::string::npos ? rest.size() : stop + end.size();
        frames.push_back(rest.substr(at, stop - at));
        at = stop;
    }
    EXPECT_FALSE(frames.empty());
    for (const std::string& frame : frames) EXPECT_TRUE(is_frame_line(frame, end)) << "frame line: " << frame;
    return frames;
}

inline child_result run_probe(std::vector<std::string> commands, child_setup setup = {}) {
    setup.args = {test_program("failure_probe")};
    setup.args.insert(setup.args.end(), commands.begin(), commands.end());
    setup.env.push_back(sanitizer_env());
    return run_child(setup);
}
