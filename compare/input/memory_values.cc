/*
 * Turns numbers already in memory into a values_list. Each entry point feeds one values_sink
 * number by number, and the sink answers with an empty string or with the reason it refuses the
 * number. The first refusal ends the reading through the sink's finish, with the number's place
 * and text before the reason. Arrays go through take, which picks the conversion by stored type,
 * while single items choose between a binary value and a decimal text.
 */
#include "compare/input/memory_values.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/binary_parts.h"
#include "base/stop_request.h"
#include "compare/input/values_sink.h"

double binary16_value(std::uint16_t bits) {
    const binary_parts<std::uint16_t> p = decompose_bits<binary16_encoding>(bits);
    // The sign is applied by multiplying, so a negative zero stays -0.0.
    const double sign = p.negative ? -1.0 : 1.0;
    switch (p.kind) {
        case value_class::infinite: return sign * HUGE_VAL;
        // A product with -1.0 need not set a NaN's sign, so copysign does; the payload is not
        // kept.
        case value_class::nan: return std::copysign(std::nan(""), sign);
        case value_class::zero:
        case value_class::finite: break;
    }
    return sign * std::ldexp(static_cast<double>(p.significand), p.exponent);
}

// bfloat16 is the upper half of a binary32 pattern.
double bfloat16_value(std::uint16_t bits) {
    // For example, 0x3F80 becomes 0x3F800000, which is 1.0.
    return static_cast<double>(std::bit_cast<binary32>(static_cast<std::uint32_t>(bits) << 16));
}

std::string shortest_number_text(double v) {
    // The longest shortest form of a binary64 has 24 characters, such as -2.2250738585072014e-308,
    // so 32 are enough. to_chars writes no terminating null, hence the string is built from the
    // range.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

namespace {

const char* stored_name(stored_type t) {
    switch (t) {
        case stored_type::binary16_bits: return "binary16";
        case stored_type::bfloat16_bits: return "bfloat16";
        case stored_type::binary32_values: return "binary32";
        case stored_type::binary64_values: break;
    }
    return "binary64";
}

// Number i of the array, and the sink's answer to it.
std::string take(values_sink& sink, const memory_array& a, std::int64_t i, double& shown, int& status) {
    switch (a.type) {
        case stored_type::binary16_bits:
            shown = binary16_value(static_cast<const std::uint16_t*>(a.data)[i]);
            return sink.add_exact(shown, status);
        case stored_type::bfloat16_bits:
            shown = bfloat16_value(static_cast<const std::uint16_t*>(a.data)[i]);
            return sink.add_exact(shown, status);
        case stored_type::binary32_values: {
            // Handed over as binary32, not widened; the wider copy serves the message.
            const binary32 v = static_cast<const binary32*>(a.data)[i];
            shown = static_cast<double>(v);
            return sink.add_binary32(v, status);
        }
        case stored_type::binary64_values: break;
    }
    shown = static_cast<const double*>(a.data)[i];
    return sink.add_exact(shown, status);
}

std::string place(std::int64_t i) { return "value " + std::to_string(i + 1) + ": "; }

}  // namespace

values_list read_memory_array(const memory_array& array, const values_format& format) {
    values_sink sink(format);
    // In stretches, a stop point before each (base/stop_request.h).
    for (std::int64_t from = 0; from < array.count; from += stop_stretch_terms) {
        stop_point();
        // The last stretch is cut to what remains, so i stays below count. With a count of 0 the
        // loop is skipped and data is not touched.
        const std::int64_t to = array.count - from < stop_stretch_terms ? array.count : from + stop_stretch_terms;
        for (std::int64_t i = from; i < to; ++i) {
            double shown = 0;
            int status = 0;
            const std::string why = take(sink, array, i, shown, status);
            if (!why.empty()) return sink.finish({}, place(i) + shortest_number_text(shown) + " " + why, status);
        }
    }
    std::vector<std::string> notes;
    const char* const stored = stored_name(array.type);
    // Compares the names' characters, so stored_name must spell a format as values_format does, or
    // the note would appear for numbers already in that format.
    if (sink.count() > 0 && std::strcmp(stored, format.name) != 0) {
        notes.push_back("holds " + std::string(stored) + " values, each rounded once to " + format.name +
                        " (to nearest, ties to even): " + std::to_string(sink.changed()) + " of " +
                        std::to_string(sink.count()) + " changed");
    }
    return sink.finish(std::move(notes), "", 0);
}

values_list read_number_items(const std::vector<number_item>& items, const values_format& format) {
    values_sink sink(format);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The remainder is 0 at the first item too, so a stop point comes before any work.
        if (i % stop_stretch_terms == 0) stop_point();
        const number_item& item = items[i];
        int status = 0;
        // An empty text means the number is in value; otherwise value is ignored, even in the
        // message below.
        const std::string why = item.text.empty() ? sink.add_exact(item.value, status) : sink.add_decimal(item.text, status);
        if (why.empty()) continue;
        const std::string shown = item.text.empty() ? shortest_number_text(item.value) : "'" + item.text + "'";
        return sink.finish({}, place(static_cast<std::int64_t>(i)) + shown + " " + why, status);
    }
    return sink.finish({}, "", 0);
}
