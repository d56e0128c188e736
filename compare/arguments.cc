#include "compare/arguments.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace {

bool ends_with_letters(std::string_view name, std::string_view suffix) {
    if (name.size() <= suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
    }
    return true;
}

bool parse_side(std::string_view text, int& side) {
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, side);
    return ec == std::errc() && stop == end && side >= plot_side_min && side <= plot_side_max;
}

// "WIDTHxHEIGHT"
bool parse_size(std::string_view text, compare_options& o) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    return parse_side(text.substr(0, x), o.plot_width) && parse_side(text.substr(x + 1), o.plot_height);
}

// Applies option `name` with `value`; returns a usage error or "".
std::string apply_option(std::string_view name, const std::string& value, compare_options& o) {
    if (name == "--csv") {
        if (!o.csv_file.empty()) return "--csv is given twice";
        if (value.empty()) return "--csv needs a file name";
        o.csv_file = value;
        return "";
    }
    if (name == "--plot") {
        if (!o.plot_file.empty()) return "--plot is given twice";
        if (ends_with_letters(value, ".svg")) {
            o.plot = plot_format::svg;
        } else if (ends_with_letters(value, ".png")) {
            o.plot = plot_format::png;
        } else {
            return "--plot needs a file name ending in .svg or .png";
        }
        o.plot_file = value;
        return "";
    }
    // --plot-size
    if (!parse_size(value, o)) {
        return "--plot-size needs WIDTHxHEIGHT, each from " + std::to_string(plot_side_min) + " to " +
               std::to_string(plot_side_max) + " pixels";
    }
    return "";
}

bool takes_value(std::string_view name) { return name == "--csv" || name == "--plot" || name == "--plot-size"; }

}  // namespace

parsed_arguments parse_arguments(const std::vector<std::string>& args) {
    parsed_arguments r;
    compare_options& o = r.options;
    std::vector<std::string> files;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        if (options_ended || a.size() < 2 || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            options_ended = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            const std::size_t eq = a.find('=');
            const std::string_view name = std::string_view(a).substr(0, eq);
            if (!takes_value(name)) {
                r.error = "unknown option '" + a + "'";
            } else if (eq != std::string::npos) {
                r.error = apply_option(name, a.substr(eq + 1), o);
            } else if (i + 1 < args.size()) {
                r.error = apply_option(name, args[++i], o);
            } else {
                r.error = std::string(name) + " needs a value";
            }
        }
    }
    if (o.help || o.version) {
        r.error.clear();
        return r;
    }
    if (r.error.empty()) {
        if (files.empty()) {
            r.error = "no data file given";
        } else if (files.size() > 1) {
            r.error = "more than one data file given ('" + files[0] + "', '" + files[1] + "')";
        } else {
            o.data_file = files[0];
        }
    }
    return r;
}

std::string compare_usage_text() {
    return "Usage: sumerr-compare [OPTION]... DATA_FILE\n"
           "Sums the values of a sumerr data file, or the decades of the series it asks for,\n"
           "by several methods side by side and shows how far each lies from the exact sum.\n"
           "The data file is read as sumerr reads it and is never written.\n"
           "\n"
           "  --csv FILE             also write the results to FILE as CSV\n"
           "  --plot FILE            draw the errors against the number of terms with gnuplot;\n"
           "                         FILE ends in .svg or .png\n"
           "  --plot-size WxH        the plot's size in pixels (default 960x600)\n"
           "  --help                 show this help and end\n"
           "  --version              show the version and end\n"
           "\n"
           "Methods: the ordinary binary32 sum, sumerr's compensated sum (SUMA_EF), Kahan,\n"
           "Neumaier (Kahan-Babuska), pairwise, SumK with K = 3, binary64 rounded to binary32,\n"
           "and the exact sum rounded to binary32 (the reference).\n"
           "\n"
           "Exit status: 0 on success; 2 for a wrong command line; 38 when an output (standard\n"
           "output, the CSV, the plot) cannot be written; otherwise the number of sumerr's\n"
           "failure report for the data file (for example 29: not found, 59 and 64: a value\n"
           "that cannot be read).\n";
}

std::string compare_version_text() { return std::string("sumerr-compare ") + SUMERR_VERSION + "\n"; }
