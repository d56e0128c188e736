#include "compare/input/values_input.h"

#include <cctype>
#include <memory>
#include <vector>

#include "base/failure_number.h"
#include "compare/input/npy_values.h"
#include "compare/input/shown_text.h"
#include "compare/input/text_values.h"
#include "recio/platform/files.h"
#include "recio/platform/mapped_file.h"

namespace {

bool named_npy(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".npy";
}

// Hands the bytes to the array reader or to the text reader, as the first
// bytes say: held back until there are as many as the magic string has.
class any_values_reader final : public values_reader {
public:
    any_values_reader(const values_format& format, const values_column& column, bool npy_name)
        : format_(format), column_(column), npy_name_(npy_name) {}

    bool take(std::string_view bytes, bool last) override {
        if (reader_ == nullptr) {
            if (head_.size() + bytes.size() < npy_magic.size() && !last) {
                head_.append(bytes);
                return true;
            }
            const std::string first = head_ + std::string(bytes.substr(0, npy_magic.size()));
            if (first.starts_with(npy_magic)) {
                reader_ = std::make_unique<npy_values_reader>(format_, column_);
            } else if (npy_name_) {
                refusal_ = std::string("is no NumPy array file: ") +
                           (first.empty() ? "it is empty" : "it begins with " + quoted_text(first, 6)) +
                           ", not with the magic string '\\x93NUMPY' of one";
                return false;
            } else {
                reader_ = std::make_unique<text_values_reader>(format_, column_);
            }
            if (!head_.empty()) {
                std::string held;
                held.swap(head_);
                if (!reader_->take(held, last && bytes.empty())) return false;
                if (bytes.empty()) return true;
            }
        }
        return reader_->take(bytes, last);
    }

    values_list finish() override {
        if (reader_ != nullptr) return reader_->finish();
        values_list r;
        r.error = refusal_;
        r.status = msg::list_syntax;
        return r;
    }

private:
    values_format format_;
    values_column column_;
    bool npy_name_;
    std::string head_;
    std::unique_ptr<values_reader> reader_;
    std::string refusal_;
};

values_list failure(std::string error, int status) {
    values_list r;
    r.error = std::move(error);
    r.status = status;
    return r;
}

std::string system_words(int error) {
    char scratch[256];
    return system_text(error, scratch, sizeof scratch);
}

// The bytes of a stream, read to its end (or until the reader needs no
// more): "" or why it could not be read.
std::string read_stream(int fd, values_reader& reader) {
    std::vector<char> buffer(max_transfer_bytes);
    while (true) {
        int error = 0;
        const ssize_t got = read_some(fd, buffer.data(), buffer.size(), error);
        if (got < 0) return system_words(error);
        if (got == 0) {
            reader.take({}, true);
            return "";
        }
        if (!reader.take(std::string_view(buffer.data(), static_cast<std::size_t>(got)), false)) return "";
    }
}

// Reads the open file into the reader: mapped when it is a regular file that
// can be (from the descriptor's position: standard input may stand inside
// a file), else as a stream (an empty mapping: a file of /proc, whose size
// says 0, has bytes all the same). "" or why it could not be read.
std::string read_input(int fd, input_kind kind, values_reader& reader) {
    if (kind == input_kind::regular) {
        mapped_file file = map_whole_file(fd);
        if (file.bytes != nullptr) {
            const auto from = static_cast<std::size_t>(file.position);
            reader.take(std::string_view(file.bytes + from, file.size - from), true);
            // The reader keeps no view into the mapping after its last bytes.
            unmap_file(file);
            return "";
        }
    }
    return read_stream(fd, reader);
}

}  // namespace

values_list read_values_file(const std::string& path, const std::string& name, const values_format& format,
                             const values_column& column) {
    int fd = standard_input_fd;
    input_kind kind = input_kind::stream;
    if (path == "-") {
        kind = input_kind_of(standard_input_fd);
    } else {
        const opened_input in = open_input(path.c_str());
        if (in.fd < 0)
            return failure("cannot read " + name + ": " + system_words(in.error),
                           in.refusal == open_refusal::not_found ? msg::file_not_found : msg::open_failure);
        fd = in.fd;
        kind = in.kind;
    }
    std::string problem;
    if (kind == input_kind::endless_device) {
        problem = "a character device, whose bytes never end (as /dev/zero's and /dev/urandom's do): give a file, a "
                  "pipe or standard input";
    }
    any_values_reader reader(format, column, named_npy(path));
    if (problem.empty()) problem = read_input(fd, kind, reader);
    int ignored = 0;
    if (fd != standard_input_fd) close_file(fd, ignored);
    if (!problem.empty()) return failure("cannot read " + name + ": " + problem, msg::open_failure);
    values_list r = reader.finish();
    for (std::string& note : r.notes) note = name + " " + note;
    if (!r.error.empty()) r.error = name + " " + r.error;
    return r;
}
