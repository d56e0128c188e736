// sumerr's rule for a binary32 value as the conversion of a converted array:
// what such an array stores with it, narrowed back (exactly: each element is
// a binary32 number widened), must be what a binary32 array stores.
#pragma once

#include <optional>
#include <string_view>

#include "recio/convert/decimal_to_binary.h"
#include "recio/input/list_item.h"

class binary32_rule final : public value_conversion {
public:
    bool convert(std::string_view chars, double& out) const override {
        const std::optional<binary32> x = decimal_to_binary32(chars);
        if (x) out = static_cast<double>(*x);
        return x.has_value();
    }
};
