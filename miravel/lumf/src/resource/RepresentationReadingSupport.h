#pragma once

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/ResourceItemWriting.h>

#include <ov/base/SmartEnum.h>

#include <cstdint>
#include <string>

// Helpers every representation reader shares. Nodes are borrowed; a missing
// dataset or resource is never an error, it gives the stated default.

namespace lumf::resource {

// `findResourceOperatorNode` (the resource operator node of a semantic) comes
// with the resource item writer, which looks resources up the same way.

/// Reads resource `key` of `node` into `item` under `key` (through
/// `setResourceFromNode`); null, with `item` unchanged, when `node` has no
/// such resource.
LumfResourceItem* readResource(
    LumfRepresentationItem& item, const LumfBaseNode& node, int key, ResourceCache& cache);

/// A dataset holding exactly one element read as that type; `defaultValue`
/// when it is missing or holds another number of elements.
bool readBoolDataset(const LumfBaseNode& node, const std::string& name, bool defaultValue);
std::int32_t readIntDataset(
    const LumfBaseNode& node, const std::string& name, std::int32_t defaultValue);
float readFloatDataset(const LumfBaseNode& node, const std::string& name, float defaultValue);

/// Sets the wide-string parameter `name` of `item` to the entry's name, the
/// empty string for an unset entry.
template <class Base>
void setEntryParameter(
    LumfRepresentationItem& item, const std::string& name, const ov::SmartEnum<Base>& entry)
{
    item.getParameters()[name] = entry.wstring();
}

} // namespace lumf::resource
