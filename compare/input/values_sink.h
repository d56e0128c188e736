// Where the numbers a --values file holds go: each becomes a value of the
// format the list is summed in, rounded once, whatever form it was read in
// (decimal text, or a binary number stored in a NumPy array).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/arithmetic.h"
#include "compare/input/decimal_in_format.h"
#include "compare/input/values_list.h"

class values_sink {
public:
    explicit values_sink(const values_format& format) : format_(format) {}

    // Each returns "" when the value is taken; otherwise why it is not, in
    // words that follow the value ("is not a number", "is beyond the range
    // of binary32", "is no finite number of binary16", "is one more than a
    // list can hold"), with `status` set to 59 (not a number) or 64.

    // A decimal text: in binary32 by sumerr's rule for data values (to
    // binary64, then to binary32), in another format rounded once to it.
    std::string add_decimal(std::string_view text, int& status);
    // A binary32 number, taken exactly in binary32 (its bits as they are).
    std::string add_binary32(binary32 v, int& status);
    // A number held exactly in binary64 (a binary16, binary32 or binary64
    // number read from its bits), rounded once to the format.
    std::string add_exact(double v, int& status);

    std::int64_t count() const { return static_cast<std::int64_t>(format_.binary32 ? values_.size() : format_values_.size()); }
    // How many values add_exact changed by rounding them to the format.
    std::int64_t changed() const { return changed_; }
    const values_format& format() const { return format_; }

    // The end of a reading, with its notes: the error when there is one
    // (with its status), "holds no numbers" (status 24) when no value came,
    // else the values, moved out of the sink.
    values_list finish(std::vector<std::string> notes, std::string error, int status);

private:
    bool full(int& status) const;

    values_format format_;
    std::vector<binary32> values_;
    std::vector<double> format_values_;
    std::int64_t changed_ = 0;
};
