// The columns of the table (compare/output/table.cc) and the texts its
// figures take in them, shared by every block that writes method lines.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "compare/output/number_text.h"

inline constexpr std::size_t label_width = 28;
inline constexpr std::size_t value_width = 15;
inline constexpr std::size_t ulps_width = 14;
inline constexpr std::size_t relative_width = 16;
inline constexpr std::size_t bound_width = 14;

inline void append_left(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

inline void append_right(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

inline std::string relative_text(double relative) { return relative == 0 ? "0" : real_text(relative, 1, true, true); }

inline std::string bound_text(double ulps) { return std::isfinite(ulps) ? real_text(ulps, 2) : "none"; }

// The probabilistic bounds' column: "at 99% (ulps)".
inline std::string probabilistic_header(double confidence) { return "at " + percent_text(confidence) + "% (ulps)"; }

// The width of the probabilistic bounds' column: its header and two blanks
// before it, at least as wide as the bounds'.
inline std::size_t probabilistic_width(double confidence) {
    return std::max(bound_width, probabilistic_header(confidence).size() + 2);
}
