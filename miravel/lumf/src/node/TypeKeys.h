#pragma once

#include <string>
#include <string_view>

namespace lumf::detail {

/// "com.orvane." + the type name.
std::string plainTypeKey(std::string_view typeName);

/// "com.orvane." + form + "<" + the element key + ">", with "," and the base
/// key before the ">" when a base key is given ("Enumeration" over
/// "com.orvane.Regular" twice gives the one key with two arguments).
std::string compositeTypeKey(
    std::string_view form, const std::string& elementKey, const std::string& baseKey = {});

} // namespace lumf::detail

// Each key is built on the accessor's first call, under the thread-safe
// initialisation of function-local statics, so no static object's order of
// initialisation matters (the registry reads keys before `main`).

/// Defines the accessor of a class declared with LUMF_ELEMENT_TYPE_KEY.
#define LUMF_DEFINE_ELEMENT_TYPE_KEY(Class, typeName)                                              \
    const std::string& Class::staticTypeKey()                                                      \
    {                                                                                              \
        static const std::string key = detail::plainTypeKey(typeName);                             \
        return key;                                                                                \
    }

/// Defines the accessor and `getTypeKey` of a class declared with
/// LUMF_NODE_TYPE_KEY.
#define LUMF_DEFINE_NODE_TYPE_KEY(Class, typeName)                                                 \
    LUMF_DEFINE_ELEMENT_TYPE_KEY(Class, typeName)                                                  \
    const std::string& Class::getTypeKey() const                                                   \
    {                                                                                              \
        return staticTypeKey();                                                                    \
    }
