/*
 * Stamps a file with a version derived from its materials' representations, and looks up
 * representations and the resources node belonging to a given node. The version is the lowest one
 * required by any material, raised to a floor that depends on the materials' first
 * representations.
 */
#include <lumf/LumfFile.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>

#include <algorithm>
#include <optional>

namespace lumf {

void LumfFile::updateVersion()
{
    const LumfVersion noVersion { -1, -1, -1 };
    const LumfVersion plainVersion { 1, 0, 0 };
    // Files whose first representation needed more than 1.0 were stamped at
    // least 1.1 ever since; readers of older stamps never saw such files.
    const LumfVersion raisedFloor { 1, 1, 0 };

    // Stays unset when no material states a requirement; the floor alone then decides.
    std::optional<LumfVersion> lowest;
    LumfVersion floor = plainVersion;
    const std::size_t count = getNumMaterials();
    for (std::size_t index = 0; index < count; ++index) {
        const LumfMaterialNode* material = getMaterial(index, false);
        if (!material)
            continue;
        const LumfVersion required = getMinimumRepresentationVersion(*material);
        if (required != noVersion && (!lowest || required < *lowest))
            lowest = required;
        // One material whose first representation lies above 1.0.0 is enough, and the floor is not
        // tested again after that.
        if (floor == plainVersion && getRepresentationVersion(*material, 0) > plainVersion)
            floor = raisedFloor;
    }
    // Requirements of 1.0.0 and 1.3.0 give a lowest of 1.0.0; if a first representation is at
    // 1.3.0, the floor lifts the stamp to 1.1.0.
    setVersion(lowest ? std::max(floor, *lowest) : floor);
}

LumfRepresentationNode* LumfFile::getRepresentation(
    const std::string& materialName, std::size_t index) const
{
    const LumfMaterialNode* material = getMaterial(materialName);
    return material ? lumf::getRepresentation(*material, index) : nullptr;
}

LumfResourceCollectionNode* LumfFile::getResourcesNodeFor(const LumfBaseNode* node, bool create)
{
    // Null for a null node or one without a file; `create` is passed on to the file.
    return node && node->getFile() ? node->getFile()->getResourcesNode(create) : nullptr;
}

LumfResourceCollectionNode* LumfFile::findResourcesNodeFor(const LumfBaseNode* node)
{
    return node && node->getFile() ? node->getFile()->findResourcesNode() : nullptr;
}

} // namespace lumf
