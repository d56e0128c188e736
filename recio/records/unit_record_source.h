// The records of a unit, as the input readers see them.
#pragma once

#include <cstdint>

#include "recio/records/record_source.h"

class unit_record_source final : public record_source {
public:
    explicit unit_record_source(std::int32_t unit) : unit_(unit) {}

    std::string_view next_record(bool free_form) override;
    std::string_view next_record_or_fail(bool free_form, int failure_at_end) override;
    [[noreturn]] void fail(int number) override;
    std::string_view rest_as_block() override;
    void take_block(std::size_t bytes) override;

private:
    std::int32_t unit_;
};
