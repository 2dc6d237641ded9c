#include <lumf/resource/LumfMaterialItem.h>

#include "ChildSizeFolding.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/ResourceCache.h>
#include <lumf/resource/SpectrumNodeReading.h>

#include <cfloat>

namespace lumf::resource {

LumfMaterialItem::LumfMaterialItem(const std::string& name)
    : materialName(name)
{
}

LumfMaterialItem::LumfMaterialItem(const LumfBaseNode* node)
{
    if (!node)
        return;
    if (const LumfMaterialNode* material = getMaterialNode(*node)) {
        materialName = material->getName();
        filePath = node->getFilePath();
        exampleSpectra = readSpectrumArrayFromNode(getExampleReflectanceSpectra(*material));
    }
    // One cache for the whole read, so that resource items looking up the
    // same locations share one resource object.
    ResourceCache cache;
    addRepresentation(std::make_unique<LumfRepresentationItem>(
        dynamic_cast<const LumfRepresentationNode*>(node), &cache));
}

LumfMaterialItem::~LumfMaterialItem() = default;

void LumfMaterialItem::setWidthMM(double widthMM)
{
    for (const auto& representation : representations)
        representation->setWidthMM(widthMM);
}

void LumfMaterialItem::setHeightMM(double heightMM)
{
    for (const auto& representation : representations)
        representation->setHeightMM(heightMM);
}

PixelExtent LumfMaterialItem::getMaxSizePixels() const
{
    return foldChildSizes(*this, PixelExtent { 0, 0 }, &LumfItem::getMaxSizePixels, maxOf);
}

SizeMM LumfMaterialItem::getMaxSizeMM() const
{
    return foldChildSizes(*this, SizeMM { 0.0, 0.0 }, &LumfItem::getMaxSizeMM, maxOf);
}

SizeMM LumfMaterialItem::getMinSizeMM() const
{
    // The smallest of the representations' largest sizes: the size every
    // representation covers at least. DBL_MAX, not infinity, when there is
    // none, as callers compare against it.
    return foldChildSizes(*this, SizeMM { DBL_MAX, DBL_MAX }, &LumfItem::getMaxSizeMM, minOf);
}

LumfItem* LumfMaterialItem::getChild(std::size_t index) const
{
    return getRepresentation(index);
}

LumfRepresentationItem* LumfMaterialItem::getRepresentation(std::size_t index) const
{
    return index < representations.size() ? representations[index].get() : nullptr;
}

void LumfMaterialItem::collectResourceLocations(std::set<std::string>& locations) const
{
    for (const auto& representation : representations)
        representation->collectResourceLocations(locations);
}

void LumfMaterialItem::assign(const LumfMaterialItem& other, int deep)
{
    if (&other == this)
        return;
    representations.clear();
    LumfItem::assign(other);
    materialName = other.materialName;
    filePath = other.filePath;
    exampleSpectra = other.exampleSpectra;
    for (const auto& representation : other.representations)
        addRepresentation(representation->clone(0));
    // One pass over the whole new tree, so that data shared between its
    // representations stays shared between their copies.
    if (deep == 1)
        detachSharedResources(this);
}

std::unique_ptr<LumfMaterialItem> LumfMaterialItem::clone(int deep) const
{
    auto copy = std::make_unique<LumfMaterialItem>();
    copy->assign(*this, deep);
    return copy;
}

LumfRepresentationItem* LumfMaterialItem::addRepresentation(
    std::unique_ptr<LumfRepresentationItem>&& item)
{
    if (!item)
        return nullptr;
    item->setParent(this);
    representations.push_back(std::move(item));
    return representations.back().get();
}

} // namespace lumf::resource
