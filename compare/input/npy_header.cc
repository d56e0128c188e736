#include "compare/input/npy_header.h"

#include <cctype>
#include <limits>
#include <optional>

#include "base/failure_number.h"
#include "compare/input/shown_text.h"

namespace {

// The dtypes read, as the header's descr names them (byte order first).
struct type_row {
    char code;  // the width's digit in "<f4"
    npy_type type;
    const char* name;
    std::size_t size;
};
constexpr type_row type_table[] = {
    {'2', npy_type::float16, "float16", 2},
    {'4', npy_type::float32, "float32", 4},
    {'8', npy_type::float64, "float64", 8},
};

// A cursor over the dictionary literal. Each reader skips the blanks before
// what it reads and returns false, leaving the cursor where the literal
// went wrong, when the text there is not what it reads.
class literal_scanner {
public:
    explicit literal_scanner(std::string_view text) : text_(text) {}

    void blanks() {
        while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\n' || text_[i_] == '\r'))
            ++i_;
    }
    bool at(char c) {
        blanks();
        return i_ < text_.size() && text_[i_] == c;
    }
    bool eat(char c) {
        if (!at(c)) return false;
        ++i_;
        return true;
    }
    bool at_end() {
        blanks();
        return i_ == text_.size();
    }
    // 'text' or "text", without escapes (numpy's names have none).
    bool string(std::string& out) {
        blanks();
        if (i_ == text_.size() || (text_[i_] != '\'' && text_[i_] != '"')) return false;
        const std::size_t close = text_.find(text_[i_], i_ + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view inside = text_.substr(i_ + 1, close - i_ - 1);
        if (inside.find('\\') != std::string_view::npos) return false;
        out.assign(inside);
        i_ = close + 1;
        return true;
    }
    bool word(std::string_view w) {
        blanks();
        if (text_.substr(i_, w.size()) != w) return false;
        const std::size_t after = i_ + w.size();
        if (after < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[after])) || text_[after] == '_'))
            return false;
        i_ = after;
        return true;
    }
    // Digits, with the L that Python 2 wrote after long integers.
    bool whole(std::int64_t& out) {
        blanks();
        std::size_t j = i_;
        std::int64_t v = 0;
        while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) {
            const int d = text_[j] - '0';
            if (v > (std::numeric_limits<std::int64_t>::max() - d) / 10) return false;
            v = v * 10 + d;
            ++j;
        }
        if (j == i_) return false;
        if (j < text_.size() && (text_[j] == 'L' || text_[j] == 'l')) ++j;
        out = v;
        i_ = j;
        return true;
    }
    // A list or tuple, whatever it holds: brackets and quotes balanced.
    bool skip_nested() {
        blanks();
        int depth = 0;
        for (; i_ < text_.size(); ++i_) {
            const char c = text_[i_];
            if (c == '\'' || c == '"') {
                const std::size_t close = text_.find(c, i_ + 1);
                if (close == std::string_view::npos) return false;
                i_ = close;
            } else if (c == '[' || c == '(' || c == '{') {
                ++depth;
            } else if (c == ']' || c == ')' || c == '}') {
                if (--depth == 0) {
                    ++i_;
                    return true;
                }
            } else if (depth == 0) {
                return false;
            }
        }
        return false;
    }
    std::string_view rest() const { return text_.substr(i_); }

private:
    std::string_view text_;
    std::size_t i_ = 0;
};

// The entry that says whether the array is stored column by column: numpy
// names it for that order, and it is the one key of the three whose name
// ends in "_order".
bool is_order_key(std::string_view key) { return key.size() > 6 && key.ends_with("_order"); }

// The dictionary's three entries as they were written.
struct header_entries {
    std::optional<std::string> descr;
    bool structured = false;  // descr is a list of fields
    std::optional<bool> column_major;  // the memory-order flag: True for column-major
    std::optional<std::vector<std::int64_t>> shape;
};

// (), (3,), (3, 4), (3, 4,): a tuple of whole numbers.
bool read_shape(literal_scanner& s, std::vector<std::int64_t>& shape) {
    if (!s.eat('(')) return false;
    if (s.eat(')')) return true;
    while (true) {
        std::int64_t n = 0;
        if (!s.whole(n)) return false;
        shape.push_back(n);
        const bool comma = s.eat(',');
        if (s.eat(')')) return comma || shape.size() > 1;  // (3) is a number, no tuple
        if (!comma) return false;
    }
}

// The entry named `key`: "" when read, else what is wrong.
std::string read_entry(literal_scanner& s, const std::string& key, header_entries& e) {
    if (key == "descr") {
        if (e.descr || e.structured) return "'descr' twice";
        if (s.at('[')) {
            e.structured = true;
            return s.skip_nested() ? "" : "a 'descr' list that does not end";
        }
        std::string d;
        if (!s.string(d)) return "a 'descr' that is no quoted dtype";
        e.descr = d;
        return "";
    }
    if (is_order_key(key)) {
        if (e.column_major) return "the memory-order entry twice";
        if (s.word("True")) {
            e.column_major = true;
        } else if (s.word("False")) {
            e.column_major = false;
        } else {
            return "a memory-order entry that is neither True nor False";
        }
        return "";
    }
    if (key == "shape") {
        if (e.shape) return "'shape' twice";
        std::vector<std::int64_t> shape;
        if (!read_shape(s, shape)) return "a 'shape' that is no tuple of whole numbers";
        e.shape = shape;
        return "";
    }
    return "the key " + quoted_text(key) + ", which is none of 'descr', the memory-order entry and 'shape'";
}

// The dictionary: "" when it holds the three entries, else what is wrong.
std::string read_entries(literal_scanner& s, header_entries& e) {
    if (!s.eat('{')) return "no dictionary";
    while (!s.eat('}')) {
        std::string key;
        if (!s.string(key)) return "a key that is no quoted name";
        if (!s.eat(':')) return "no ':' after the key";
        const std::string problem = read_entry(s, key, e);
        if (!problem.empty()) return problem;
        if (!s.eat(',') && !s.at('}')) return "no ',' or '}' after an entry";
    }
    if (!s.at_end()) return "text after the dictionary";
    if (!e.descr && !e.structured) return "no 'descr'";
    if (!e.column_major) return "no memory-order entry";
    if (!e.shape) return "no 'shape'";
    return "";
}

npy_header_reading refusal(std::string problem, int status = msg::list_syntax) {
    npy_header_reading r;
    r.result = npy_header_reading::outcome::refused;
    r.problem = std::move(problem);
    r.status = status;
    return r;
}

const char* const types_read = ": float16, float32 and float64 arrays are read ('<f2', '<f4', '<f8', or '>' for big-endian)";

// What the entries describe, checked against what is read.
npy_header_reading check_entries(const header_entries& e, npy_header h) {
    if (e.structured) return refusal(std::string("holds a structured array (its dtype is a list of fields)") + types_read);
    const std::string& d = *e.descr;
    const type_row* row = nullptr;
    if (d.size() == 3 && (d[0] == '<' || d[0] == '>') && d[1] == 'f') {
        for (const type_row& t : type_table) row = t.code == d[2] ? &t : row;
    }
    if (row == nullptr) return refusal("holds values of dtype " + quoted_text(d) + types_read);
    if (*e.column_major)
        return refusal("holds an array in column-major order: only C order is read (numpy.ascontiguousarray gives one)");
    h.shape = *e.shape;
    if (h.shape.empty() || h.shape.size() > 2)
        return refusal("holds a " + std::to_string(h.shape.size()) + "-dimensional array, shape " + shape_text(h.shape) +
                       ": a 1-D array is read, or one column of a 2-D array");
    h.count = 1;
    for (const std::int64_t n : h.shape) {
        // No file holds 2^62 values; below that the product cannot overflow.
        if (n != 0 && h.count > (std::uint64_t{1} << 62) / static_cast<std::uint64_t>(n))
            return refusal("has a shape of more values than any file holds: " + shape_text(h.shape));
        h.count *= static_cast<std::uint64_t>(n);
    }
    h.type = row->type;
    h.type_name = row->name;
    h.item_size = row->size;
    h.big_endian = d[0] == '>';
    npy_header_reading r;
    r.result = npy_header_reading::outcome::read;
    r.header = h;
    return r;
}

std::uint32_t little_endian(std::string_view bytes) {
    std::uint32_t v = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[i]);
    return v;
}

}  // namespace

std::string shape_text(const std::vector<std::int64_t>& shape) {
    std::string r = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) r += (i > 0 ? ", " : "") + std::to_string(shape[i]);
    return r + (shape.size() == 1 ? ",)" : ")");
}

npy_header_reading read_npy_header(std::string_view start) {
    npy_header_reading r;
    // The magic string, the version's two bytes, then the header's length:
    // 2 bytes in version 1.0, 4 from version 2.0 on.
    if (start.size() < npy_magic.size() + 2) {
        r.bytes_needed = npy_magic.size() + 2;
        return r;
    }
    npy_header h;
    h.major = static_cast<unsigned char>(start[6]);
    h.minor = static_cast<unsigned char>(start[7]);
    if (h.minor != 0 || h.major < 1 || h.major > 3)
        return refusal("is a NumPy array file of format version " + std::to_string(h.major) + "." +
                       std::to_string(h.minor) + ": versions 1.0, 2.0 and 3.0 are read");
    const std::size_t length_bytes = h.major == 1 ? 2 : 4;
    const std::size_t text_start = npy_magic.size() + 2 + length_bytes;
    if (start.size() < text_start) {
        r.bytes_needed = text_start;
        return r;
    }
    const std::uint32_t length = little_endian(start.substr(8, length_bytes));
    if (length > npy_header_max)
        return refusal("has a NumPy header of " + std::to_string(length) + " bytes, more than the " +
                       std::to_string(npy_header_max) + " read (an array of numbers needs about 128)");
    h.data_offset = text_start + length;
    if (start.size() < h.data_offset) {
        r.bytes_needed = h.data_offset;
        return r;
    }
    // Version 1.0 and 2.0 headers are Latin-1, 3.0 UTF-8: the literals read
    // are ASCII in either.
    std::string_view text = start.substr(text_start, length);
    // numpy pads the dictionary with blanks up to its line end: what went
    // wrong is shown without them.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    literal_scanner s(text);
    header_entries e;
    const std::string problem = read_entries(s, e);
    if (!problem.empty())
        return refusal("has a malformed NumPy header: " + problem +
                       (s.rest().empty() ? std::string(" at its end") : " at " + quoted_text(s.rest())));
    return check_entries(e, h);
}
