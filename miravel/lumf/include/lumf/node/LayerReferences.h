#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <vector>

// Which layered representations take which representations as layers. A
// layer is a lookup operand of a layered representation; it may name a
// representation of any material of the file. Read from the file on each
// call; node arguments are borrowed, results borrowed nodes of the same tree.
// Nothing here writes.

namespace lumf {

/// Clears `out` and lists the layered representations, of every material in
/// the collection holding R's material, that have a layer resolving to R:
/// materials in name order, their representations by index, each layered
/// representation once. Empty when R has no material or that material is not
/// in a collection of materials.
void findLayeredReferences(
    const LumfRepresentationNode& representation, std::vector<LumfLayeredNode*>& out);

/// Clears `out` and lists the materials that the layers of the material's
/// layered representations come from, each once, in order of first
/// reference. Layers that are no lookups or look up nothing are skipped.
void getLayerSourceMaterials(const LumfMaterialNode& material, std::vector<LumfMaterialNode*>& out);

} // namespace lumf
