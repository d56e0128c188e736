/*
 * Turns a typed name into a console device or a full path. The text is cut to length, trimmed and
 * compared with the device names; a name that matches none is joined to the current folder and
 * normalized. This works on the text alone, so ".." drops the part before it even where that part
 * is a symbolic link.
 */
#include "recio/records/data_file_name.h"

#include <cctype>
#include <vector>

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// Only `a` is raised to upper case, so `b` must be upper case already: "con" matches "CON", but
// not the other way round.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

// The device a name selects: the part before the last "." decides. Only CON
// keeps its meaning when an extension follows.
prepared_name device_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    // A dot at the very end is no extension: "USER." still selects the device, while "user.dat" is
    // a file.
    const bool has_extension = dot != std::string_view::npos && dot + 1 < name.size();

    struct entry {
        std::string_view name;
        console_device device;
    };
    static constexpr entry devices[] = {
        {"CON", console_device::console},          {"USER", console_device::console},
        {"CONIN$", console_device::console_input}, {"CONOUT$", console_device::console_output},
        {"ERR", console_device::error_output},
    };
    for (const entry& d : devices) {
        if (!same_letters(base, d.name)) continue;
        if (has_extension && d.name != "CON") break;
        if (d.name == "USER") return {"CON", d.device};
        return {std::string(base), d.device};
    }
    return {std::string(name), console_device::none};
}

}  // namespace

// "/a/./b/../c" becomes "/a/c": "b" is pushed, then popped by "..". A ".." with nothing left to
// pop is dropped, so the result stays at the root.
std::string lexically_normal(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    // A name typed with a trailing slash, or ending in "/." (the folder
    // itself), asks for a directory; keep it so, or "d.dat/." would read
    // like the file d.dat in a report that it was not found.
    if (out.empty() || path.ends_with('/') || path.ends_with("/.")) out += '/';
    return out;
}

prepared_name prepare_data_file_name(std::string_view typed, std::string_view current_dir) {
    // The cut comes before the trim, so leading spaces count towards the limit.
    const std::string_view name = trim(typed.substr(0, typed_name_limit));
    prepared_name prepared = device_of(name);
    if (prepared.device != console_device::none) return prepared;
    return prepare_data_file_name_as_written(name, current_dir);
}

prepared_name prepare_data_file_name_as_written(std::string_view name, std::string_view current_dir) {
    prepared_name prepared{std::string(name)};
    prepared.open_as = name;
    if (name.empty()) return prepared;

    const bool absolute = name.front() == '/';
    // Without a current folder a relative name cannot be completed and stays as written.
    if (!absolute && current_dir.empty()) return prepared;
    std::string joined = absolute ? std::string(name) : std::string(current_dir) + "/" + std::string(name);
    std::string full = lexically_normal(joined);
    // A path that reaches the limit is dropped whole, not cut: `name` then keeps the text as
    // written.
    if (full.size() < full_path_limit) prepared.name = std::move(full);
    return prepared;
}
