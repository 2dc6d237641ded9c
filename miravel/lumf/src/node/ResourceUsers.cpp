/*
 * Finds which representations and lookup operators use a resource by searching from the file or
 * material downward and comparing node addresses. The representation search serves the search for
 * representation information and the old handedness record; the operator search leads to metadata
 * that may hold an old type or axis labels. Results are plain pointers to nodes of the tree, and
 * none are kept here, so each call searches again.
 */
#include <lumf/node/ResourceNodes.h>

#include <lumf/LumfFile.h>
#include <lumf/node/DescendantNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include "ResourceLegacy.h"

#include <hdf5.h>

#include <algorithm>

// Who uses a resource (representations, lookup operators) and the places
// files of format major version 0 kept its properties in.

namespace lumf {

namespace {

constexpr const char* kDimensions = "Dimensions";
constexpr const char* kRightHanded = "RightHanded";

/// Runs `read` on the resource's metadata child and then on the metadata
/// child of each referencing lookup operator, until one succeeds.
template <class Read> bool readFromMetaDataChildren(const LumfResourceNode& node, Read read)
{
    if (const LumfMetaDataNode* own = getMetaDataNode(node); own && read(*own))
        return true;
    std::vector<LumfResourceLookupOperatorNode*> operators;
    node.getReferencingLookupOperators(operators);
    // The operators are tried in the order they were collected, so the first one whose metadata
    // can be read decides.
    for (const LumfResourceLookupOperatorNode* lookup : operators) {
        if (const LumfMetaDataNode* meta = getMetaDataNode(*lookup); meta && read(*meta))
            return true;
    }
    return false;
}

/// The only representation of the file's only material, when the file has
/// exactly that: its information decides even when it is null.
bool findSoleRepresentationInfo(const LumfFile& file, LumfRepresentationInfoNode*& info)
{
    if (file.getNumMaterials() != 1)
        return false;
    const LumfMaterialNode* material = file.getMaterial(0, false);
    if (!material || getNumRepresentations(*material) != 1)
        return false;
    const LumfRepresentationNode* representation = getRepresentation(*material, 0);
    // Unlike missing information, a missing representation gives false, and the wider search in
    // findRepresentationInfo goes on.
    if (!representation)
        return false;
    info = getRepresentationInfo(*representation);
    return true;
}

LumfRepresentationInfoNode* findEnclosingRepresentationInfo(const LumfBaseNode& node)
{
    // Starts at the parent and climbs, so the nearest enclosing information node wins.
    for (LumfBaseNode* ancestor = node.getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (auto* info = dynamic_cast<LumfRepresentationInfoNode*>(ancestor))
            return info;
    }
    return nullptr;
}

bool representationUses(const LumfRepresentationNode& representation, const LumfResourceNode& node)
{
    std::vector<LumfResourceNode*> resources;
    collectRepresentationResources(representation, resources);
    // Compares addresses: another resource with equal content does not count as a use.
    return std::find(resources.begin(), resources.end(), &node) != resources.end();
}

} // namespace

LumfRepresentationInfoNode* LumfResourceNode::findRepresentationInfo() const
{
    if (LumfFile* file = getFile()) {
        LumfRepresentationInfoNode* sole = nullptr;
        // A true result ends the search even when sole is null, so a file with a single
        // representation does not reach the steps below.
        if (findSoleRepresentationInfo(*file, sole))
            return sole;
    }
    if (LumfRepresentationInfoNode* enclosing = findEnclosingRepresentationInfo(*this))
        return enclosing;
    // A linked representation is final too, even if it has no information. The loop over users
    // below differs: it passes over users without information.
    if (const LumfRepresentationNode* linked = resolveLinkedRepresentation(*this))
        return getRepresentationInfo(*linked);
    std::vector<LumfRepresentationNode*> users;
    getUsingRepresentations(users);
    for (const LumfRepresentationNode* user : users) {
        if (LumfRepresentationInfoNode* info = getRepresentationInfo(*user))
            return info;
    }
    return nullptr;
}

void LumfResourceNode::getUsingRepresentations(std::vector<LumfRepresentationNode*>& out) const
{
    // Cleared first, so a node without a file, or a file without materials, gives an empty list
    // and not stale entries.
    out.clear();
    const LumfBaseNode* materials = getFile() ? getFile()->findMaterialsNode() : nullptr;
    if (!materials)
        return;
    const std::uint64_t materialCount = materials->getNumChildren();
    for (std::uint64_t i = 0; i < materialCount; ++i) {
        // The cast drops children that are not materials and gives null for a null child.
        auto* material = dynamic_cast<LumfMaterialNode*>(materials->getChildByIndex(i, false));
        const LumfBaseNode* representations
            = material ? material->getRepresentationsNode(false) : nullptr;
        if (!representations)
            continue;
        const std::uint64_t count = representations->getNumChildren();
        for (std::uint64_t j = 0; j < count; ++j) {
            // Children are fetched by their decimal name, "0", "1" and so on up to the child
            // count, not by index. A representation under another name is not found.
            auto* representation = dynamic_cast<LumfRepresentationNode*>(
                representations->getChild(std::to_string(j)));
            if (representation && representationUses(*representation, *this))
                out.push_back(representation);
        }
    }
}

void LumfResourceNode::getReferencingLookupOperators(
    std::vector<LumfResourceLookupOperatorNode*>& out) const
{
    out.clear();
    const LumfBaseNode* material = getMaterialNode(*this);
    // A resource inside a material is searched for within that material only; one outside any
    // material is searched for in the whole file.
    const LumfBaseNode* top
        = material ? material : (getFile() ? getFile()->getRootNode() : nullptr);
    if (!top)
        return;
    std::vector<LumfResourceLookupOperatorNode*> operators;
    collectDescendantNodes(*top, operators, false);
    std::vector<std::string> locations;
    for (LumfResourceLookupOperatorNode* lookup : operators) {
        getResourceLocations(*lookup, locations);
        for (const std::string& location : locations) {
            // The location is resolved starting from the operator. An operator is added once for
            // each location that leads here, so it can appear more than once.
            if (findResourceByPath(*lookup, location) == this)
                out.push_back(lookup);
        }
    }
}

namespace detail {

std::optional<bool> readRightHandedRecord(const LumfRepresentationNode* representation)
{
    const LumfProcessingInfoNode* processing
        = representation ? getProcessingInfo(*representation) : nullptr;
    // No representation, no processing information or no dataset all mean that nothing is
    // recorded, which is different from a recorded false.
    if (!processing || !processing->hasDataset(kRightHanded))
        return std::nullopt;
    std::uint8_t value = 0;
    // Any nonzero byte means right-handed. A dataset that exists but cannot be read gives false,
    // not an empty result.
    return processing->readData(kRightHanded, &value, 1, H5T_NATIVE_UINT8) && value != 0;
}

std::optional<bool> findLegacyRightHanded(const LumfResourceNode& node)
{
    std::vector<LumfRepresentationNode*> users;
    node.getUsingRepresentations(users);
    for (const LumfRepresentationNode* user : users)
        if (const std::optional<bool> rightHanded = readRightHandedRecord(user))
            return rightHanded;
    return std::nullopt;
}

bool readLegacyMetaDataText(const LumfResourceNode& node, const char* name, std::wstring& text)
{
    return readFromMetaDataChildren(
        node, [&](const LumfBaseNode& meta) { return meta.tryReadWStringData(name, text); });
}

bool readLegacyDimensions(const LumfResourceNode& node, std::vector<std::wstring>& out)
{
    const auto readList
        = [&](const LumfBaseNode& holder) { return holder.readWStringListData(kDimensions, out); };
    // The node's own "Dimensions" come first; the metadata children are searched only when that
    // read fails.
    return readList(node) || readFromMetaDataChildren(node, readList);
}

} // namespace detail

} // namespace lumf
