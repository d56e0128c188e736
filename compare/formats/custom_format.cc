#include "compare/formats/custom_format.h"

#include <charconv>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view prefix = "custom:";

// The chosen facts and the name they print, set once before any row.
char custom_name[48] = "custom";
format_traits custom_traits = traits_from(format_facts{custom_name, 11, -14, 15, 16});

// A whole decimal number with an optional minus sign, all of `text`.
bool whole_number(std::string_view text, int& out) {
    if (text.empty() || text[0] == '+') return false;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && stop == end;
}

// The width of an exponent field that holds EMIN .. EMAX and the two
// patterns of IEEE 754's layout (zeros for the subnormals, ones for the
// infinities and NaNs): an encoding's width, for the record only.
int exponent_field_bits(int min_exponent, int max_exponent) {
    int bits = 1;
    while ((1 << bits) < max_exponent - min_exponent + 3) ++bits;
    return bits;
}

}  // namespace

bool names_custom_format(std::string_view text) { return text.starts_with(prefix); }

custom_format_parse parse_custom_format(std::string_view text, std::string_view option) {
    custom_format_parse r;
    const std::string usage = std::string(option) + " custom:P,EMIN,EMAX needs three whole numbers: the precision P from " +
                              std::to_string(custom_precision_min) + " to " + std::to_string(custom_precision_max) +
                              ", EMIN from P - 1022 to 0, EMAX from 0 to " + std::to_string(custom_max_exponent_max);
    if (!names_custom_format(text)) {
        r.error = usage;
        return r;
    }
    text.remove_prefix(prefix.size());
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    int p = 0, e_min = 0, e_max = 0;
    if (second == std::string_view::npos || !whole_number(text.substr(0, first), p) ||
        !whole_number(text.substr(first + 1, second - first - 1), e_min) ||
        !whole_number(text.substr(second + 1), e_max)) {
        r.error = usage;
        return r;
    }
    if (p < custom_precision_min) {
        r.error = usage + " (P = " + std::to_string(p) + ": a tie needs a neighbour of even significand)";
        return r;
    }
    if (p > custom_precision_max) {
        r.error = usage + " (P = " + std::to_string(p) + ": binary64, which holds the values, has 2P + 2 bits " +
                  "for P up to 25 only)";
        return r;
    }
    if (e_min > 0 || e_max < 0) {
        r.error = usage + " (1 must be a normal number: EMIN <= 0 <= EMAX)";
        return r;
    }
    if (e_min < custom_min_exponent_least(p) || e_max > custom_max_exponent_max) {
        r.error = usage + " (beyond binary64's normal range, which holds the values and their roundings)";
        return r;
    }
    r.facts = {nullptr, p, e_min, e_max, 1 + exponent_field_bits(e_min, e_max) + p - 1};
    return r;
}

void set_custom_format(const format_facts& facts) {
    const std::string name = std::string(prefix) + std::to_string(facts.precision) + "," +
                             std::to_string(facts.min_exponent) + "," + std::to_string(facts.max_exponent);
    std::memcpy(custom_name, name.c_str(), std::min(name.size() + 1, sizeof custom_name));  // at most 27 bytes
    format_facts named = facts;
    named.name = custom_name;
    custom_traits = traits_from(named);
}

const format_traits& custom_format_traits() { return custom_traits; }
