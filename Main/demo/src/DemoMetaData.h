#pragma once

#include <span>
#include <string>
#include <variant>

// What the demo material says about itself in its metadata, in one table,
// so that the material and the definitions file that lays it out for the
// properties panel cannot drift apart.

namespace lumf {
class LumfMaterialNode;
}

namespace Vistrel::Demo {

/// One metadata node of the material, shown as one group of the panel.
struct DemoMetaDataGroup {
    const char* node;
    const char* displayName;
};

/// One stored value: the node it is in, its name there (also its
/// identifier in the definitions), its label and the value. The value's
/// type gives the data type: text, decimal or Boolean.
struct DemoMetaDataItem {
    const char* node;
    const char* property;
    const char* displayName;
    std::variant<std::wstring, float, bool> value;
    /// Bound to the metadata property identifier of the same name.
    bool dedicated;
};

std::span<const DemoMetaDataGroup> demoMetaDataGroups();
std::span<const DemoMetaDataItem> demoMetaDataItems();

/// Stores every item under the material's metadata collection; false when
/// the file refuses a node or a value.
bool writeDemoMetaData(lumf::LumfMaterialNode& material);

} // namespace Vistrel::Demo
