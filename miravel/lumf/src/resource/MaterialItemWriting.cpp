// Writing a material item into a material file: its representations in
// index order, then renumbered into the item's own order, the preferred
// representation, the example spectra, and the clean-up of resources no
// longer referenced.

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/SpectrumNodeWriting.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace lumf::resource {

namespace {

/// The material `name` of `file`, made (replacing a node of another class)
/// when there is none; null when the file refuses.
LumfMaterialNode* getOrCreateMaterialNode(LumfFile& file, const std::string& name)
{
    auto* materials = file.getMaterialsNode(true);
    if (!materials)
        return nullptr;
    if (auto* existing = dynamic_cast<LumfMaterialNode*>(materials->getChild(name)))
        return existing;
    return dynamic_cast<LumfMaterialNode*>(
        materials->createChild(name, LumfMaterialNode::typeName(), true));
}

/// Items with an index first, in ascending index, then those without one
/// in their list order: existing representations keep their nodes, new ones
/// are appended behind them.
std::vector<LumfRepresentationItem*> sortedByIndex(
    const std::vector<std::unique_ptr<LumfRepresentationItem>>& representations)
{
    std::vector<LumfRepresentationItem*> sorted;
    for (const auto& representation : representations)
        sorted.push_back(representation.get());
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const LumfRepresentationItem* a, const LumfRepresentationItem* b) {
            return a->getIndex() >= 0 && (b->getIndex() < 0 || a->getIndex() < b->getIndex());
        });
    return sorted;
}

/// The group the representations are written into: the material's
/// representations, or the input of its edit in progress.
LumfBaseNode* getRepresentationGroup(LumfMaterialNode& material, bool asEditInput)
{
    if (!asEditInput)
        return getRepresentationsNode(material);
    LumfMiravelEditNode* edit = material.getMiravelEditNode(true);
    return edit ? edit->getEditInputSemantics(true) : nullptr;
}

/// Stored indices in the item's list order, and the positions they move to.
struct Renumbering {
    std::vector<std::size_t> storedIndices;
    std::vector<std::int32_t> newPositions;
};

Renumbering planRenumbering(
    const std::vector<std::unique_ptr<LumfRepresentationItem>>& representations)
{
    Renumbering plan;
    for (const auto& representation : representations)
        if (representation->getIndex() >= 0)
            plan.storedIndices.push_back(std::size_t(representation->getIndex()));
    for (std::size_t k = 0; k < plan.storedIndices.size(); ++k)
        plan.newPositions.push_back(std::int32_t(k));
    // Readers that only know version 1.0.0 take the first representation of
    // the file: a 1.0.0 representation goes first there, while the first
    // list entry stays the preferred one.
    const LumfVersion oldestFormat { 1, 0, 0 };
    if (plan.storedIndices.size() >= 2 && representations[1]->getVersion() == oldestFormat) {
        std::swap(plan.storedIndices[0], plan.storedIndices[1]);
        std::swap(plan.newPositions[0], plan.newPositions[1]);
    }
    return plan;
}

bool writeExampleSpectra(LumfMaterialNode& material, const ov::SpectrumArray& spectra)
{
    if (spectra.values.size() > 0) {
        LumfSpectrumArrayNode* node = material.getExampleReflectanceSpectra(true);
        return node && writeSpectrumArrayToNode(*node, spectra);
    }
    LumfSpectrumArrayNode* stale = getExampleReflectanceSpectra(material);
    return !stale || removeNode(stale);
}

} // namespace

bool LumfMaterialItem::writeToFile(LumfFile* file, const std::string& name, int resourceWriteMode,
    bool asEditInput, std::shared_ptr<WrittenResourceMap> written, bool* versionChanged)
{
    if (!file || file->isReadOnly())
        return false;
    LumfMaterialNode* material = getOrCreateMaterialNode(*file, name);
    if (!material)
        return false;
    if (!written)
        written = std::make_shared<WrittenResourceMap>();

    const std::vector<LumfRepresentationItem*> sorted = sortedByIndex(representations);
    detachConflictingResourceLocations(sorted);
    bool ok = true;
    for (LumfRepresentationItem* representation : sorted) {
        const LumfVersion versionBefore = representation->getVersion();
        int index = representation->getIndex();
        ok = representation->writeToFile(material, &index, resourceWriteMode, asEditInput, written)
            && ok;
        if (versionChanged && representation->getVersion() != versionBefore)
            *versionChanged = true;
    }

    const Renumbering plan = planRenumbering(representations);
    // A representation that was not written has no node to renumber: the
    // file keeps its order, preferred index and spectra.
    if (plan.storedIndices.size() != representations.size())
        return false;
    if (plan.storedIndices.empty()) {
        // Nothing to prefer; the stored representations are left alone.
        material->setIndexOfPreferredRepresentation(-1);
    } else {
        LumfBaseNode* group = getRepresentationGroup(*material, asEditInput);
        if (!group || !group->reorderIndexedChildren(plan.storedIndices))
            ok = false;
        std::size_t k = 0;
        for (const auto& representation : representations)
            if (representation->getIndex() >= 0)
                representation->setIndex(plan.newPositions[k++]);
        material->setIndexOfPreferredRepresentation(plan.newPositions.front());
    }
    if (!writeExampleSpectra(*material, exampleSpectra))
        ok = false;
    removeUnreferencedResources(*material, asEditInput);
    file->updateVersion();
    return ok;
}

} // namespace lumf::resource
