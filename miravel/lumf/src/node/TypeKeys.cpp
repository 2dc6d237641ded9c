/*
 * Builds type key strings by plain concatenation.
 */
#include "TypeKeys.h"

namespace lumf::detail {

namespace {
constexpr std::string_view prefix = "com.orvane.";
}

std::string plainTypeKey(std::string_view typeName)
{
    std::string key(prefix);
    key += typeName;
    return key;
}

std::string compositeTypeKey(
    std::string_view form, const std::string& elementKey, const std::string& baseKey)
{
    // Only the form gets the prefix here; the element and base keys are inserted as given, so
    // callers pass them complete.
    std::string key = plainTypeKey(form);
    key += '<';
    key += elementKey;
    if (!baseKey.empty()) {
        key += ',';
        key += baseKey;
    }
    key += '>';
    return key;
}

} // namespace lumf::detail
