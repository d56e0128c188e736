// The bytes of a regular file the companion only reads, mapped rather than
// copied: a reader that looks at a few places of a large file touches only
// those pages.
#pragma once

#include <string>
#include <string_view>

#include "recio/platform/mapped_file.h"

class mapped_text {
public:
    // Maps `path` when it names a regular file that can be opened; else
    // regular() is false.
    explicit mapped_text(const std::string& path);
    ~mapped_text();
    mapped_text(const mapped_text&) = delete;
    mapped_text& operator=(const mapped_text&) = delete;

    bool regular() const { return regular_; }
    // False for an empty file too, or when the system refused: read it some
    // other way.
    bool mapped() const { return mapped_; }
    std::string_view bytes() const { return {file_.bytes, file_.size}; }

private:
    mapped_file file_{};
    bool regular_ = false;
    bool mapped_ = false;
};
