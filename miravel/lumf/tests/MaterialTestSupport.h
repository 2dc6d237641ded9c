#pragma once

#include "CoreFixtures.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>

#include <H5Tpublic.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lumf::test {

/// A new material "name" in the file's material collection.
inline LumfMaterialNode* addMaterial(LumfFile& file, const std::string& name)
{
    auto* materials = file.getMaterialsNode(true);
    return materials ? dynamic_cast<LumfMaterialNode*>(
               materials->createChild(name, LumfMaterialNode::staticTypeKey(), false))
                     : nullptr;
}

/// Appends a representation of class `typeKey` to the material, stamped
/// with `version` when there is one.
inline LumfRepresentationNode* addRepresentation(LumfMaterialNode& material,
    const std::string& typeKey, const std::optional<LumfVersion>& version)
{
    auto* representations = material.getRepresentationsNode(true);
    if (!representations)
        return nullptr;
    auto* representation = dynamic_cast<LumfRepresentationNode*>(representations->createChild(
        std::to_string(representations->getNumChildren()), typeKey, false));
    if (representation && version)
        representation->setVersion(*version, false, false);
    return representation;
}

/// An operand `index` of class `typeKey` inside `owner`'s operand enumeration.
inline LumfRepresentationNode* addOperand(
    LumfBaseNode& owner, std::size_t index, const std::string& typeKey)
{
    using Operands = LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>;
    LumfBaseNode* operands = owner.getChild("com.orvane.Operands");
    if (!operands)
        operands = owner.createChild("com.orvane.Operands", Operands::staticTypeKey(), false);
    return operands ? dynamic_cast<LumfRepresentationNode*>(
               operands->createChild(std::to_string(index), typeKey, false))
                    : nullptr;
}

/// The stored index of the material's preferred representation, when it has one.
inline std::optional<std::int32_t> preferredIndex(const LumfMaterialNode& material)
{
    std::int32_t index = -1;
    if (!material.readData("IndexOfPreferredRepresentation", &index, 1, H5T_NATIVE_INT32))
        return std::nullopt;
    return index;
}

} // namespace lumf::test
