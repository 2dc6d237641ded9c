#pragma once

#include <lumf/node/NodeClassesFwd.h>

// The presets of a material's edit. Node arguments are borrowed and never
// null; results are borrowed, null when absent or when a creation is refused
// on a read-only file (logged on the "Lumf" channel). Nothing is made
// without `create`.

namespace lumf {

/// The preset collection "Presets" of the edit node of `node`'s material
/// ("com.orvane.Miravel" / "miravel.edit" / "Presets"); with `create` each
/// missing level is made, replacing a child of that name and another class.
LumfPresetCollectionNode* getPresetsNode(const LumfBaseNode& node, bool create);

} // namespace lumf
