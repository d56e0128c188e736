// The failure numbers the program raises, by name. Each is a number of the
// message catalogue (recio/failure/message_catalogue.cc holds the texts) and
// the exit status of the process when the failure ends it.
#pragma once

#include <cstdint>

// Numbers the program raises by name.
namespace msg {
inline constexpr std::uint16_t permission_denied = 9;
inline constexpr std::uint16_t end_of_file = 24;
inline constexpr std::uint16_t close_error = 28;
inline constexpr std::uint16_t file_not_found = 29;
inline constexpr std::uint16_t open_failure = 30;
inline constexpr std::uint16_t write_error = 38;
inline constexpr std::uint16_t read_error = 39;
inline constexpr std::uint16_t no_memory = 41;
inline constexpr std::uint16_t no_such_device = 42;
inline constexpr std::uint16_t bad_file_name = 43;
inline constexpr std::uint16_t write_read_only = 47;
inline constexpr std::uint16_t list_syntax = 59;
inline constexpr std::uint16_t output_conversion = 63;
inline constexpr std::uint16_t input_conversion = 64;
inline constexpr std::uint16_t record_overflow = 66;
inline constexpr std::uint16_t format_width = 68;
inline constexpr std::uint16_t no_buffer_memory = 98;
inline constexpr std::uint16_t access_violation = 157;
inline constexpr std::uint16_t misalignment = 158;
inline constexpr std::uint16_t breakpoint = 159;
inline constexpr std::uint16_t integer_divide_by_zero = 164;
inline constexpr std::uint16_t integer_overflow = 165;
inline constexpr std::uint16_t illegal_instruction = 168;
inline constexpr std::uint16_t stack_overflow = 170;
inline constexpr std::uint16_t other_exception = 172;
inline constexpr std::uint16_t array_size_overflow = 179;
inline constexpr std::uint16_t control_event = 200;
}  // namespace msg
