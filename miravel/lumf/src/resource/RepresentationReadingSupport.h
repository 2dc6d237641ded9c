#pragma once

#include <lumf/node/ScalarDatasets.h>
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

// The one-element readers (`readBoolDataset` and its kin) come with the
// node layer (ScalarDatasets.h).

/// Sets the wide-string parameter `name` of `item` to the entry's name, the
/// empty string for an unset entry.
template <class Base>
void setEntryParameter(
    LumfRepresentationItem& item, const std::string& name, const ov::SmartEnum<Base>& entry)
{
    item.getParameters()[name] = entry.wstring();
}

} // namespace lumf::resource
