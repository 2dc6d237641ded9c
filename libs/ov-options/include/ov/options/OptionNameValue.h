#pragma once

#include <ov/options/Export.h>

#include <string>

namespace ov::options {

/// An option's value in exchange form: the option's identifier
/// ("group/name") and its value text in the format of the option's class.
struct OptionNameValue {
    std::wstring name;
    std::wstring value;
};

/// Equal when both texts are equal code point by code point (case matters).
OV_OPTIONS_EXPORT bool operator==(const OptionNameValue& left, const OptionNameValue& right);
OV_OPTIONS_EXPORT bool operator!=(const OptionNameValue& left, const OptionNameValue& right);

} // namespace ov::options
