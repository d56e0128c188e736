// A record source over a string: records are the lines split on LF (a last
// line without LF is still a record), with trailing CRs removed as a unit
// does. fail(n) throws read_failure carrying n (and fail_at_value the value's
// characters too).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recio/records/record_source.h"

struct read_failure {
    int number;
    std::string value = {};  // the characters of a value that did not convert (fail_at_value)
};

class string_record_source : public record_source {
public:
    explicit string_record_source(std::string_view text);

    std::string_view next_record(bool free_form) override;
    std::string_view next_record_or_fail(bool free_form, int failure_at_end) override;
    [[noreturn]] void fail(int number) override;
    [[noreturn]] void fail_at_value(int number, std::string_view chars) override;
    // The text from the next record on, its records counted as fetched
    // (free-form) when taken.
    std::string_view rest_as_block() override;
    void take_block(std::size_t bytes) override;

    // How many records have been fetched so far.
    std::size_t records_fetched() const { return next_; }
    // The free_form flag of every fetch, in order.
    const std::vector<bool>& fetch_modes() const { return modes_; }

private:
    std::string text_;
    std::vector<std::size_t> starts_;  // where each record starts in text_
    std::vector<std::string> records_;
    std::vector<bool> modes_;
    std::size_t next_ = 0;
    std::unique_ptr<char[]> current_;
};
