// The layouts of the program's output statements: constant lists of field
// and control elements.
#pragma once

#include <span>

enum class element_kind {
    text_field,              // all characters of a text item
    integer_field,           // an integer item in `width` characters
    computed_integer_field,  // an integer item in the width given with it
    general_field,           // a binary32 or binary128 item, `width`/`digits`
    record_break,            // ends the record in progress, begins a new one
    no_advance,              // the record in progress ends without CR LF
};

struct layout_element {
    element_kind kind;
    int width = 0;
    int digits = 0;
};

using layout = std::span<const layout_element>;

namespace layout_elements {
inline constexpr layout_element text{element_kind::text_field};
inline constexpr layout_element computed_integer{element_kind::computed_integer_field};
inline constexpr layout_element record_break{element_kind::record_break};
inline constexpr layout_element no_advance{element_kind::no_advance};
constexpr layout_element integer(int w) { return {element_kind::integer_field, w}; }
constexpr layout_element general(int w, int d) { return {element_kind::general_field, w, d}; }

inline constexpr layout_element prompt[] = {text, no_advance};
inline constexpr layout_element trace_step[] = {text, computed_integer, text, general(15, 8), text, general(15, 8)};
inline constexpr layout_element trace_close[] = {record_break, text, general(15, 8), text, general(15, 8)};
inline constexpr layout_element title[] = {record_break, text};
inline constexpr layout_element header[] = {record_break, record_break, text};
inline constexpr layout_element series_row[] = {record_break,     integer(4),       general(15, 7),
                                                general(15, 7), general(17, 7), general(17, 8)};
inline constexpr layout_element data_row[] = {record_break, general(15, 7), general(15, 7), general(17, 7),
                                              general(17, 8)};
inline constexpr layout_element closing[] = {record_break, text};
}  // namespace layout_elements

inline constexpr layout prompt_layout{layout_elements::prompt};
inline constexpr layout trace_step_layout{layout_elements::trace_step};
inline constexpr layout trace_close_layout{layout_elements::trace_close};
inline constexpr layout title_layout{layout_elements::title};
inline constexpr layout header_layout{layout_elements::header};
inline constexpr layout series_row_layout{layout_elements::series_row};
inline constexpr layout data_row_layout{layout_elements::data_row};
inline constexpr layout closing_layout{layout_elements::closing};
