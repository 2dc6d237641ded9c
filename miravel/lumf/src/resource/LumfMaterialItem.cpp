#include <lumf/resource/LumfMaterialItem.h>

#include <lumf/resource/LumfRepresentationItem.h>

// Skeleton: the bodies marked "placeholder" are filled in with the material
// item work.

namespace lumf::resource {

LumfMaterialItem::LumfMaterialItem(const std::string& name)
    : materialName(name)
{
}

// placeholder
LumfMaterialItem::LumfMaterialItem(const LumfBaseNode*)
{
}

LumfMaterialItem::~LumfMaterialItem() = default;

// placeholder
void LumfMaterialItem::setWidthMM(double)
{
}
// placeholder
void LumfMaterialItem::setHeightMM(double)
{
}
// placeholder
PixelExtent LumfMaterialItem::getMaxSizePixels() const
{
    return {};
}
// placeholder
SizeMM LumfMaterialItem::getMaxSizeMM() const
{
    return {};
}
// placeholder
SizeMM LumfMaterialItem::getMinSizeMM() const
{
    return {};
}

LumfItem* LumfMaterialItem::getChild(std::size_t index) const
{
    return getRepresentation(index);
}

LumfRepresentationItem* LumfMaterialItem::getRepresentation(std::size_t index) const
{
    return index < representations.size() ? representations[index].get() : nullptr;
}

// placeholder
void LumfMaterialItem::collectResourceLocations(std::set<std::string>&) const
{
}
// placeholder
void LumfMaterialItem::assign(const LumfMaterialItem&, int)
{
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

// placeholder
bool LumfMaterialItem::writeToFile(
    LumfFile*, const std::string&, int, bool, std::shared_ptr<WrittenResourceMap>, bool*)
{
    return false;
}

// placeholder
void LumfMaterialItem::detachConflictingResourceLocations(
    const std::vector<LumfRepresentationItem*>&)
{
}

} // namespace lumf::resource
