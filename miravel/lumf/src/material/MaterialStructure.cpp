/*
 * Finds and creates the fixed children of a material node, orders its representations and picks
 * the one to use, and leads from an arbitrary node back to its material. Functions with a `create`
 * flag can add missing nodes to the file, while the const lookups return null at the first missing
 * step. The order of representations comes from a stored preferred index, or from their versions
 * when there is none. The choice then takes the first entry in that order whose version this
 * program can read.
 */
#include <lumf/node/MaterialStructure.h>

#include "ChildAccess.h"

#include <lumf/LumfFile.h>
#include <lumf/NodePaths.h>
#include <lumf/NodeVersions.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>

#include <H5Tpublic.h>

#include <algorithm>
#include <numeric>
#include <optional>

namespace lumf {

namespace {

// These names are part of the file format: with a changed name, the children of existing materials
// would no longer be found.
const std::string representationsName = "com.orvane.Representations";
const std::string measurementsName = "com.orvane.Measurements";
const std::string metaDataName = "com.orvane.MetaData";
const std::string processingInfosName = "com.orvane.ProcessingInfos";
const std::string exampleSpectraName = "ExampleReflectanceSpectra";
const std::string toolsName = "com.orvane.Miravel";
const std::string editName = "miravel.edit";
const std::string editInProgressName = "EditInProgress";
const std::string inputResourcesName = "InputResources";
const std::string preferredIndexName = "IndexOfPreferredRepresentation";

// Stands for "no version found". It lies below lowestUsableVersion, so the range tests pass over
// it like a version that is too old.
const LumfVersion noVersion { -1, -1, -1 };
// The bound itself is usable: 0.1.0 is accepted, anything lower is skipped.
const LumfVersion lowestUsableVersion { 0, 1, 0 };

/// The stored preferred index, -1 when missing or not exactly one int.
std::int32_t readPreferredIndex(const LumfMaterialNode& material)
{
    std::int32_t index = -1;
    if (!material.readData(preferredIndexName, &index, 1, H5T_NATIVE_INT32))
        return -1;
    return index;
}

} // namespace

// --- the material's children ---------------------------------------------------------

LumfMaterialNode::RepresentationsNode* LumfMaterialNode::getRepresentationsNode(bool create)
{
    return detail::findOrCreateChild<RepresentationsNode>(*this, representationsName, create);
}

// With `create`, a child of this name but another class is replaced; callers that must not change
// the file pass false or use getResourcesNode.
LumfResourceCollectionNode* LumfMaterialNode::getResourcesNodeCreating(bool create)
{
    return detail::findOrCreateChild<LumfResourceCollectionNode>(
        *this, detail::resourcesName, create);
}

LumfResourceCollectionNode* LumfMaterialNode::getResourcesNode() const
{
    return detail::findChild<LumfResourceCollectionNode>(*this, detail::resourcesName);
}

LumfMaterialNode::MeasurementsNode* LumfMaterialNode::getMeasurementsNode() const
{
    return detail::findChild<MeasurementsNode>(*this, measurementsName);
}

LumfMaterialNode::MetaDataCollectionNode* LumfMaterialNode::getMetaDataNode() const
{
    return detail::findChild<MetaDataCollectionNode>(*this, metaDataName);
}

LumfSpectrumArrayNode* LumfMaterialNode::getExampleReflectanceSpectra(bool create)
{
    return detail::findOrCreateChild<LumfSpectrumArrayNode>(*this, exampleSpectraName, create);
}

LumfMiravelToolCollectionNode* LumfMaterialNode::getMiravelToolsNode(bool create)
{
    return detail::findOrCreateChild<LumfMiravelToolCollectionNode>(*this, toolsName, create);
}

// Hands `create` to both levels, so a missing tools node is made on the way to the edit node.
LumfMiravelEditNode* LumfMaterialNode::getMiravelEditNode(bool create)
{
    LumfMiravelToolCollectionNode* tools = getMiravelToolsNode(create);
    return tools ? tools->getEditNode(create) : nullptr;
}

// The lookup for const callers: it goes through the same two levels as getMiravelEditNode but
// leaves the file as it is.
LumfMiravelEditNode* LumfMaterialNode::findMiravelEditNode() const
{
    const auto* tools = detail::findChild<LumfMiravelToolCollectionNode>(*this, toolsName);
    return tools ? detail::findChild<LumfMiravelEditNode>(*tools, editName) : nullptr;
}

LumfMiravelEditNode* LumfMiravelToolCollectionNode::getEditNode(bool create)
{
    return detail::findOrCreateChild<LumfMiravelEditNode>(*this, editName, create);
}

LumfRegularNode* LumfMiravelEditNode::getEditInProgressNode(bool create)
{
    return detail::findOrCreateChild<LumfRegularNode>(*this, editInProgressName, create);
}

// The input resources hang below the in-progress node, so creating them may create that node
// first.
LumfResourceCollectionNode* LumfMiravelEditNode::getEditInputResources(bool create)
{
    LumfRegularNode* inProgress = getEditInProgressNode(create);
    return inProgress ? detail::findOrCreateChild<LumfResourceCollectionNode>(
               *inProgress, inputResourcesName, create)
                      : nullptr;
}

LumfRegularNode* getEditInProgressNode(const LumfMiravelEditNode& edit)
{
    return detail::findChild<LumfRegularNode>(edit, editInProgressName);
}

// Follows the same path as LumfMiravelEditNode::getEditInputResources, without creating a step of
// it.
LumfResourceCollectionNode* getEditInputResourcesNode(const LumfMiravelEditNode& edit)
{
    const LumfRegularNode* inProgress = getEditInProgressNode(edit);
    return inProgress
        ? detail::findChild<LumfResourceCollectionNode>(*inProgress, inputResourcesName)
        : nullptr;
}

// --- representations and their order ------------------------------------------------

LumfMaterialNode::RepresentationsNode* getRepresentationsNode(const LumfMaterialNode& material)
{
    return detail::findChild<LumfMaterialNode::RepresentationsNode>(material, representationsName);
}

// Counts the children of the collection whatever their class, so getRepresentation can still
// return null for an index below this count.
std::size_t getNumRepresentations(const LumfMaterialNode& material)
{
    const auto* representations = getRepresentationsNode(material);
    return representations ? static_cast<std::size_t>(representations->getNumChildren()) : 0;
}

LumfRepresentationNode* getRepresentation(const LumfMaterialNode& material, std::size_t index)
{
    const auto* representations = getRepresentationsNode(material);
    return representations ? getRepresentationByIndex(representations, index) : nullptr;
}

// noVersion when there is no representations node, no child at `index`, or no readable version on
// it.
LumfVersion getRepresentationVersion(const LumfMaterialNode& material, std::size_t index)
{
    auto* representations = getRepresentationsNode(material);
    if (!representations)
        return noVersion;
    if (const LumfRepresentationNode* representation
        = getRepresentationByIndex(representations, index))
        return representation->getVersion();
    // A group of another class still counts with its stored version.
    const LumfBaseNode* other = LumfBaseNode::resolvePath(representations, std::to_string(index));
    return other ? readVersion(*other, versionDatasetName).value_or(noVersion) : noVersion;
}

// The lowest version among the usable ones: 0.0.5, 1.2.0 and 1.0.0 give 1.0.0, because the first
// is below the usable bound. Without a usable one the result is noVersion.
LumfVersion getMinimumRepresentationVersion(const LumfMaterialNode& material)
{
    std::optional<LumfVersion> lowest;
    const std::size_t count = getNumRepresentations(material);
    for (std::size_t index = 0; index < count; ++index) {
        const LumfVersion version = getRepresentationVersion(material, index);
        if (!(version < lowestUsableVersion) && (!lowest || version < *lowest))
            lowest = version;
    }
    return lowest.value_or(noVersion);
}

// Returns a permutation of 0 to count - 1, best choice first, without judging whether an entry can
// be read; getPreferredRepresentation does that.
std::vector<std::uint64_t> LumfMaterialNode::getRepresentationList() const
{
    const std::size_t count = getNumRepresentations(*this);
    std::vector<std::uint64_t> order(count);
    std::iota(order.begin(), order.end(), std::uint64_t { 0 });
    // With fewer than two entries there is nothing to order, so neither the index nor the versions
    // are read.
    if (count < 2)
        return order;
    const std::int32_t preferred = readPreferredIndex(*this);
    if (preferred < 0) {
        // Versions are read once up front, so the sort compares values in memory and does not go
        // back to the nodes at each comparison.
        std::vector<LumfVersion> versions(count);
        for (std::size_t index = 0; index < count; ++index)
            versions[index] = getRepresentationVersion(*this, index);
        // Newest first, and the stable sort keeps equal versions in index order: versions 1.0.0,
        // 2.0.0, 2.0.0 give the order 1, 2, 0.
        std::stable_sort(order.begin(), order.end(),
            [&](std::uint64_t a, std::uint64_t b) { return versions[a] > versions[b]; });
    } else if (static_cast<std::size_t>(preferred) < count) {
        // Moves the preferred index to the front and keeps the others in order: with 4 entries and
        // index 2, the order 0, 1, 2, 3 becomes 2, 0, 1, 3. An index at or beyond the count skips
        // this and leaves plain index order, with no sort by version.
        std::rotate(order.begin(), order.begin() + preferred, order.begin() + preferred + 1);
    }
    return order;
}

LumfRepresentationNode* LumfMaterialNode::getPreferredRepresentation() const
{
    return getPreferredRepresentation(getRepresentationList());
}

// Takes the list from the caller, so an order already computed or changed can be used without
// reading it again.
LumfRepresentationNode* LumfMaterialNode::getPreferredRepresentation(
    const std::vector<std::uint64_t>& representationList) const
{
    const LumfVersion newestReadable = getCurrentVersion();
    // The qualifier is needed: inside the class the member getRepresentationsNode(bool) hides the
    // free function that takes a const material.
    const auto* representations = lumf::getRepresentationsNode(*this);
    if (!representations)
        return nullptr;
    for (const std::uint64_t index : representationList) {
        LumfRepresentationNode* representation = getRepresentationByIndex(representations, index);
        // A null entry is skipped rather than ending the search, so a later representation can
        // still be chosen.
        if (!representation)
            continue;
        const LumfVersion version = representation->getVersion();
        // Both bounds are inclusive: 0.1.0 and the current version pass, while a representation
        // newer than the program knows is passed over.
        if (!(version < lowestUsableVersion) && !(version > newestReadable))
            return representation;
    }
    return nullptr;
}

// A negative index clears the preference: with the dataset gone, readPreferredIndex gives -1 and
// getRepresentationList sorts by version again. The index is not compared with the number of
// representations here.
void LumfMaterialNode::setIndexOfPreferredRepresentation(std::int32_t index)
{
    if (index < 0) {
        removeData(preferredIndexName);
        return;
    }
    // The data type is cleared only after a successful write.
    if (writeData(preferredIndexName, &index, H5T_NATIVE_INT32, sizeof(index), 0, nullptr))
        clearDataType(preferredIndexName);
}

// --- other children ---------------------------------------------------------------------

LumfCollectionNode<LumfProcessingInfoNode, LumfBaseNode>* getProcessingInfosNode(
    const LumfMaterialNode& material)
{
    return detail::findChild<LumfCollectionNode<LumfProcessingInfoNode, LumfBaseNode>>(
        material, processingInfosName);
}

LumfSpectrumArrayNode* getExampleReflectanceSpectra(const LumfMaterialNode& material)
{
    return detail::findChild<LumfSpectrumArrayNode>(material, exampleSpectraName);
}

// A spectra node alone is not enough; its "Data" must hold at least one value.
bool hasExampleReflectanceSpectra(const LumfMaterialNode& material)
{
    const LumfSpectrumArrayNode* spectra = getExampleReflectanceSpectra(material);
    return spectra && spectra->getDataSize("Data") > 0;
}

// Stops at the first layered representation; entries that are null for getRepresentation are
// passed over.
bool hasLayeredRepresentation(const LumfMaterialNode& material)
{
    const std::size_t count = getNumRepresentations(material);
    for (std::size_t index = 0; index < count; ++index) {
        const LumfRepresentationNode* representation = getRepresentation(material, index);
        if (representation
            && getRepresentationClass(*representation, false) == RepresentationClass::Layered)
            return true;
    }
    return false;
}

// --- from any node ------------------------------------------------------------------

LumfMaterialNode* getEnclosingMaterial(const LumfBaseNode& node)
{
    return getOwningMaterial(node);
}

// A material node is its own answer; other nodes give the material that owns them. The const_cast
// only lets a mutable pointer be returned from a const reference, so callers can change the
// material through it.
LumfMaterialNode* getMaterialNode(const LumfBaseNode& node)
{
    if (auto* material = dynamic_cast<LumfMaterialNode*>(const_cast<LumfBaseNode*>(&node)))
        return material;
    return getEnclosingMaterial(node);
}

// Read-only lookup; getMaterialResourcesNodeCreating is the variant that can add the node.
LumfResourceCollectionNode* getMaterialResourcesNode(const LumfBaseNode& node)
{
    const LumfMaterialNode* material = getMaterialNode(node);
    return material ? material->getResourcesNode() : nullptr;
}

LumfResourceCollectionNode* getMaterialResourcesNodeCreating(const LumfBaseNode& node, bool create)
{
    LumfMaterialNode* material = getMaterialNode(node);
    return material ? material->getResourcesNodeCreating(create) : nullptr;
}

// With `create` this can add four nodes one below the other: tools, edit, in progress and input
// resources. Null when the node has no material or a step is missing and not made.
LumfResourceCollectionNode* getEditInputResourcesNodeOf(const LumfBaseNode& node, bool create)
{
    LumfMaterialNode* material = getMaterialNode(node);
    LumfMiravelEditNode* edit = material ? material->getMiravelEditNode(create) : nullptr;
    return edit ? edit->getEditInputResources(create) : nullptr;
}

// Counterpart of getEditInputResourcesNodeOf that creates nothing, for callers that only want to
// know whether input resources exist.
LumfResourceCollectionNode* findEditInputResourcesNodeOf(const LumfBaseNode& node)
{
    const LumfMaterialNode* material = getMaterialNode(node);
    const LumfMiravelEditNode* edit = material ? material->findMiravelEditNode() : nullptr;
    return edit ? getEditInputResourcesNode(*edit) : nullptr;
}

// Expands the top representation macro as seen from `node`, then looks the resulting path up in
// the node's file. Null when the macro cannot be expanded, the node has no file, or the path leads
// to a node of another class.
LumfRepresentationNode* resolveLinkedRepresentation(const LumfBaseNode& node)
{
    std::string path = topRepresentationMacro;
    if (!expandPathMacros(&node, path) || !node.getFile())
        return nullptr;
    return dynamic_cast<LumfRepresentationNode*>(node.getFile()->getNodeByPath(path));
}

// A representation node is its own answer; only other nodes search among those that enclose them.
LumfRepresentationNode* getRepresentationNodeOf(const LumfBaseNode& node)
{
    if (auto* representation
        = dynamic_cast<LumfRepresentationNode*>(const_cast<LumfBaseNode*>(&node)))
        return representation;
    return node.findEnclosingRepresentationNode();
}

} // namespace lumf
