/*
 * Reads a NumPy array from chunks of any size and passes the chosen numbers to a values_sink.
 * Until the header is complete, take gathers bytes in head_; start then checks the column choice
 * against the shape, and values cuts the remaining bytes into items for value to decode. An item
 * split between chunks waits in partial_. Any failure goes through fail, which makes later calls
 * of take return false, and finish, called after the last chunk, checks that the item count came
 * out right before it builds the list.
 */
#include "compare/input/npy_values.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/binary_parts.h"
#include "base/exit_status.h"
#include "base/failure_number.h"
#include "compare/input/memory_values.h"

namespace {


std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The names must match those of values_format, since finish compares them as text to decide
// whether a note is due.
const char* format_of(npy_type t) {
    switch (t) {
        case npy_type::float16: return "binary16";
        case npy_type::float64: return "binary64";
        case npy_type::float32: break;
    }
    return "binary32";
}

}  // namespace

bool npy_values_reader::take(std::string_view bytes, bool last) {
    if (stopped_) return false;
    if (!header_read_) {
        // A header that comes whole in the first chunk is parsed in place, without a copy. Once
        // head_ holds something, each new chunk is appended and the header is parsed again from
        // its start, as bytes_needed can grow from one attempt to the next.
        if (!head_.empty()) {
            head_.append(bytes);
            bytes = head_;
        }
        const npy_header_reading r = read_npy_header(bytes);
        if (r.result == npy_header_reading::outcome::refused) return fail(r.problem, r.status);
        if (r.result == npy_header_reading::outcome::incomplete) {
            if (last)
                return fail("ends inside its NumPy header, after " + plural(bytes.size(), "byte", "bytes") + " of " +
                                std::to_string(r.bytes_needed) + " or more",
                            msg::end_of_file);
            // When head_ is not empty, bytes is a view of head_ itself and there is nothing left
            // to store.
            if (head_.empty()) head_.assign(bytes);
            return true;
        }
        header_read_ = true;
        if (!start(r.header)) return false;
        // The values that came with the header: read before head_ goes.
        const bool more = values(bytes.substr(r.header.data_offset));
        head_.clear();
        head_.shrink_to_fit();
        return more;
    }
    return values(bytes);
}

// Runs once, before any value is decoded, because value and place depend on columns_ and picked_.
// The header reader accepts one or two dimensions, so past the 1-D branch shape[1] exists.
bool npy_values_reader::start(const npy_header& header) {
    header_ = header;
    const std::string array = "holds a " + std::to_string(header.shape.size()) + "-D array of " + header.type_name +
                              " values, shape " + shape_text(header.shape);
    if (header.shape.size() == 1) {
        if (column_.given()) return fail(array + ": --column picks a column of a 2-D array", exit_usage);
        return true;
    }
    columns_ = static_cast<std::uint64_t>(header.shape[1]);
    const std::string range = "K from 1 to " + std::to_string(columns_);
    if (!column_.name.empty())
        return fail(array + ", whose columns have no names: --column K picks one by its number (" + range + ")",
                    exit_usage);
    if (!column_.given() && columns_ != 1)
        return fail(array + " (" + plural(columns_, "column", "columns") + "): pick one with --column K (" + range + ")",
                    exit_usage);
    if (column_.number > 0 && static_cast<std::uint64_t>(column_.number) > columns_)
        return fail(array + ": --column " + std::to_string(column_.number) + " is beyond its " +
                        plural(columns_, "column", "columns"),
                    exit_usage);
    // K counts from 1 and picked_ from 0: --column 2 gives 1.
    picked_ = column_.given() ? static_cast<std::uint64_t>(column_.number - 1) : 0;
    return true;
}

bool npy_values_reader::values(std::string_view bytes) {
    if (bytes.empty()) return true;  // (an empty view may hold no pointer to copy from)
    const std::size_t size = header_.item_size;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    // Bytes are left in partial_ only while items are still owed, so completing one here cannot go
    // past the count. If this chunk is too short as well, the item goes on waiting.
    if (partial_size_ > 0) {
        const std::size_t more = std::min(size - partial_size_, bytes.size());
        std::memcpy(partial_ + partial_size_, p, more);
        partial_size_ += more;
        p += more;
        if (partial_size_ < size) return true;
        partial_size_ = 0;
        if (!value(partial_)) return false;
    }
    // The count is tested before the size, so bytes beyond the last item are left for the surplus
    // check and not decoded.
    for (; items_ < header_.count && static_cast<std::size_t>(end - p) >= size; p += size) {
        if (!value(p)) return false;
    }
    if (items_ == header_.count) {
        surplus_ += static_cast<std::uint64_t>(end - p);
        // Nothing is read after what cannot belong to the array.
        return surplus_ == 0;
    }
    // Fewer than size bytes remain here, at most 7 for float64, so they fit in partial_.
    partial_size_ = static_cast<std::size_t>(end - p);
    std::memcpy(partial_, p, partial_size_);
    return true;
}

bool npy_values_reader::value(const unsigned char* item) {
    // Items of other columns are counted too, since finish compares items_ with the count of the
    // whole array. In C order the column is index % columns_: with 3 columns and picked_ 1, items
    // 1, 4 and 7 are taken.
    const std::uint64_t index = items_++;
    // A 1-D array (one column) takes every value without a division.
    if (columns_ > 1 && index % columns_ != picked_) return true;
    const std::size_t size = header_.item_size;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // A little-endian float32 with bytes 00 00 80 3F is read from index 3 down to 0, giving
        // 0x3F800000, or 1.0.
        const std::size_t from = header_.big_endian ? i : size - 1 - i;  // most significant byte first
        bits = bits << 8 | item[from];
    }
    int status = 0;
    std::string why;
    double shown = 0;
    switch (header_.type) {
        case npy_type::float16:
            shown = binary16_value(static_cast<std::uint16_t>(bits));
            why = sink_.add_exact(shown, status);
            break;
        case npy_type::float32: {
            const auto v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            shown = static_cast<double>(v);
            why = sink_.add_binary32(v, status);
            break;
        }
        case npy_type::float64:
            shown = std::bit_cast<double>(bits);
            why = sink_.add_exact(shown, status);
            break;
    }
    if (why.empty()) return true;
    return fail(place(index) + shortest_number_text(shown) + " " + why, status);
}

std::string npy_values_reader::place(std::uint64_t item) const {
    if (header_.shape.size() == 1) return "value " + std::to_string(item + 1) + ": ";
    // With 3 columns, item 4 is in row 4 / 3 + 1 = 2.
    return "row " + std::to_string(item / columns_ + 1) + ", column " + std::to_string(picked_ + 1) + ": ";
}

// Returns false so that a caller can record the failure and stop in one statement.
bool npy_values_reader::fail(std::string error, int status) {
    error_ = std::move(error);
    status_ = status;
    stopped_ = true;
    return false;
}

values_list npy_values_reader::finish() {
    // An earlier error is kept, because it explains why items are lacking. A partly received last
    // item is not in items_, so it counts as cut short.
    if (error_.empty() && header_read_ && items_ < header_.count) {
        fail("ends after " + std::to_string(items_) + " of the " + std::to_string(header_.count) +
                 " values of its shape " + shape_text(header_.shape) + ": the file is cut short",
             msg::end_of_file);
    }
    if (error_.empty() && surplus_ > 0) {
        fail("has bytes after the " + std::to_string(header_.count) + " values of its shape " +
                 shape_text(header_.shape) + ": it is no single array",
             msg::list_syntax);
    }
    std::vector<std::string> notes;
    const char* const stored = format_of(header_.type);
    // Without a header read, header_ still holds its defaults, and its type would say nothing
    // about the file.
    if (header_read_ && sink_.count() > 0 && std::strcmp(stored, sink_.format().name) != 0) {
        notes.push_back("holds " + std::string(header_.type_name) + " values, each rounded once to " +
                        sink_.format().name + " (to nearest, ties to even): " + std::to_string(sink_.changed()) +
                        " of " + std::to_string(sink_.count()) + " changed");
    }
    return sink_.finish(std::move(notes), error_, status_);
}
