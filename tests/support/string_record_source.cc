/*
 * Splits a string into LF-ended records once, up front, and hands them out in order. Fetches and
 * block calls move the same cursor, next_, so a reader may switch between them. Failures leave as
 * a thrown read_failure.
 */
#include "support/string_record_source.h"

string_record_source::string_record_source(std::string_view text) : text_(text) {
    while (!text.empty()) {
        starts_.push_back(text_.size() - text.size());
        // "a\n\nb" gives records starting at 0, 2 and 3, the middle one empty; an LF ending the
        // text adds no further record.
        const std::size_t lf = text.find('\n');
        records_.emplace_back(text.substr(0, lf));
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    }
}

std::string_view string_record_source::next_record(bool free_form) {
    return next_record_or_fail(free_form, 24);
}

std::string_view string_record_source::next_record_or_fail(bool free_form, int failure_at_end) {
    modes_.push_back(free_form);
    if (next_ == records_.size()) fail(failure_at_end);
    std::string_view r = records_[next_++];
    // "1\r\r" becomes "1" in free form, "1\r" otherwise.
    if (free_form) {
        while (!r.empty() && r.back() == '\r') r.remove_suffix(1);
    } else if (!r.empty() && r.back() == '\r') {
        r.remove_suffix(1);
    }
    // A fresh copy per fetch, exactly as long as the record, so a reader that
    // keeps an old view or reads past the end trips the address sanitizer.
    current_ = std::make_unique<char[]>(r.size());
    r.copy(current_.get(), r.size());
    return {current_.get(), r.size()};
}

void string_record_source::fail(int number) { throw read_failure{number}; }

void string_record_source::fail_at_value(int number, std::string_view chars) {
    throw read_failure{number, std::string(chars)};
}

std::string_view string_record_source::rest_as_block() {
    if (next_ == records_.size()) return {};
    return std::string_view(text_).substr(starts_[next_]);
}

void string_record_source::take_block(std::size_t bytes) {
    // At the end of the records starts_[next_] does not exist, so an empty block returns first.
    if (bytes == 0) return;
    const std::size_t end = starts_[next_] + bytes;
    // From start 0 with records at 0, 2 and 3, taking 3 bytes passes two.
    while (next_ < records_.size() && starts_[next_] < end) {
        modes_.push_back(true);
        ++next_;
    }
}
