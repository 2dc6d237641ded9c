#pragma once

#include <ov/base/Export.h>

#include <string>
#include <typeinfo>

namespace ov {

/// The readable name of a type ("float", "ov::measurement::Sample"), used in
/// every exception text that names a type, so texts don't carry a compiler's
/// decoration.
OV_BASE_EXPORT std::string demangle(const std::type_info& type);

template <typename T> std::string typeName()
{
    return demangle(typeid(T));
}

} // namespace ov
