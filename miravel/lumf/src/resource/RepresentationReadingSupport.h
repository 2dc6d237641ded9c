#pragma once

#include <lumf/resource/LumfRepresentationItem.h>

#include <ov/base/SmartEnum.h>

#include <cstdint>
#include <string>

// Helpers every representation reader shares. Nodes are borrowed; a missing
// dataset or resource is never an error, it gives the stated default.

namespace lumf::resource {

/// The resource operator node of semantic `key` in the resources group of
/// `node` (the child named by the key's name); null without a resources
/// group, without such a child or when it is no resource operator.
LumfResourceOperatorNode* findResourceOperatorNode(const LumfBaseNode& node, int key);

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
