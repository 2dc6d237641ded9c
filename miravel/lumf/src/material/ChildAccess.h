#pragma once

#include <lumf/node/LumfBaseNode.h>

#include <string>

namespace lumf::detail {

/// The child that holds a material's resources, and a representation's.
inline const std::string resourcesName = "com.orvane.Resources";

/// The child `name` of `parent` when it is of class T (a child of another
/// class counts as missing); with `create` a missing one is made with T's key
/// and overwrite set, so a child of that name and another class is replaced.
/// Null when missing and not made (also on a read-only file, where the
/// creation is refused and logged).
template <class T> T* findOrCreateChild(LumfBaseNode& parent, const std::string& name, bool create)
{
    if (auto* child = dynamic_cast<T*>(parent.getChild(name)))
        return child;
    if (!create)
        return nullptr;
    return dynamic_cast<T*>(parent.createChild(name, T::staticTypeKey(), true));
}

template <class T> T* findChild(const LumfBaseNode& parent, const std::string& name)
{
    return dynamic_cast<T*>(parent.getChild(name));
}

} // namespace lumf::detail
