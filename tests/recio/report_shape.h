// Checking a report on a redirected error stream: the exact message lines,
// then a traceback whose header is exact and whose frame lines have the
// fixed shape (their addresses differ from build to build).
#pragma once

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"

inline const std::string traceback_header =
    "Image              PC        Routine            Line        Source             ";

inline bool is_frame_line(const std::string& line, const std::string& end) {
    static const std::regex shape("[^\r\n]{17}  [0-9A-F]{8}  Unknown {15}Unknown  Unknown");
    return line.size() > end.size() && line.ends_with(end) &&
           std::regex_match(line.substr(0, line.size() - end.size()), shape);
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
