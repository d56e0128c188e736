#include "compare/input/values_sink.h"

#include <cmath>
#include <limits>
#include <optional>

#include "base/failure_number.h"
#include "compare/input/decimal_in_format.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

const char* const one_too_many = "is one more than a list can hold";

// Why a value read exactly has no value in the format: the value was finite
// (it lies beyond the format's range) or not (an infinity, a NaN).
std::string refusal_of(double v, const values_format& format) {
    return std::string(std::isfinite(v) ? "is beyond the range of " : "is no finite number of ") + format.name;
}

}  // namespace

// A list's length is a 32-bit count, as sumerr's term count is.
bool values_sink::full(int& status) const {
    if (count() < std::numeric_limits<std::int32_t>::max()) return false;
    status = msg::input_conversion;
    return true;
}

std::string values_sink::add_decimal(std::string_view text, int& status) {
    if (full(status)) return one_too_many;
    if (format_.binary32) {
        const std::optional<binary32> v = decimal_to_binary32(text, format_.how);
        if (v) {
            values_.push_back(*v);
            return "";
        }
    } else {
        // In another format the exact sum is the reference, which takes
        // finite values only.
        const std::optional<double> v = finite_in_format(text, format_, static_cast<std::uint64_t>(count()));
        if (v) {
            format_values_.push_back(*v);
            return "";
        }
    }
    const bool number = decimal_to_binary64(text, format_.how).has_value();
    status = number ? msg::input_conversion : msg::list_syntax;
    if (!number) return "is not a number";
    return format_.binary32 ? "is beyond the range of binary32" : refusal_in_format(text, format_);
}

std::string values_sink::add_binary32(binary32 v, int& status) {
    if (!format_.binary32) return add_exact(static_cast<double>(v), status);
    if (full(status)) return one_too_many;
    values_.push_back(v);
    return "";
}

std::string values_sink::add_exact(double v, int& status) {
    if (full(status)) return one_too_many;
    if (format_.binary32) {
        // The conversion rounds once, to nearest, ties to even; an infinity
        // or a NaN stays one, as sumerr's binary32 values may be.
        const auto r = static_cast<binary32>(v);
        if (std::isfinite(v) && !std::isfinite(r)) {
            status = msg::input_conversion;
            return refusal_of(v, format_);
        }
        changed_ += static_cast<double>(r) != v && !std::isnan(v) ? 1 : 0;
        values_.push_back(r);
        return "";
    }
    const double r = rounded_in_format(v, format_, static_cast<std::uint64_t>(count()));
    if (!std::isfinite(r)) {
        status = msg::input_conversion;
        return refusal_of(v, format_);
    }
    changed_ += r != v ? 1 : 0;
    format_values_.push_back(r);
    return "";
}

values_list values_sink::finish(std::vector<std::string> notes, std::string error, int status) {
    values_list r;
    r.notes = std::move(notes);
    if (error.empty() && count() == 0) {
        error = "holds no numbers: nothing to compare";
        status = msg::end_of_file;
    }
    if (!error.empty()) {
        r.error = std::move(error);
        r.status = status;
        return r;
    }
    r.values = std::move(values_);
    r.format_values = std::move(format_values_);
    return r;
}
