#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceNodes.h>

#include <string>

namespace lumf {

LumfDataNode* LumfBaseNode::getChildNamedByIndex(std::uint64_t index) const
{
    return dynamic_cast<LumfDataNode*>(getChild(std::to_string(index)));
}

// --- paths inside a resource scope ---------------------------------------------------------

std::string LumfResourceNode::getResourcePath() const
{
    const auto* parent = dynamic_cast<const LumfResourceNode*>(getParent());
    if (!parent)
        return {};
    std::string path = parent->getResourcePath();
    return path.empty() ? getName() : path + "/" + getName();
}

// --- enumeration ---------------------------------------------------------------------------

LumfResourceNode* LumfResourceEnumerationNode::getResourceAt(std::uint64_t index) const
{
    return dynamic_cast<LumfResourceNode*>(getChild(std::to_string(index)));
}

// --- mip map -------------------------------------------------------------------------------

LumfDataNode* LumfMipMapNode::getBaseLevel() const
{
    return getChildNamedByIndex(0);
}

namespace {

const LumfDataNode* findLevel(const LumfMipMapNode& mipMap, int level)
{
    return level < 0 ? nullptr : mipMap.getChildNamedByIndex(static_cast<std::uint64_t>(level));
}

} // namespace

std::uint32_t LumfMipMapNode::getLevelWidthPixel(int level, std::uint32_t defaultValue) const
{
    const LumfDataNode* data = findLevel(*this, level);
    // RESOURCE-DATA GAP: the level's own width once data nodes answer it.
    return data ? defaultValue : defaultValue;
}

std::uint32_t LumfMipMapNode::getLevelHeightPixel(int level, std::uint32_t defaultValue) const
{
    const LumfDataNode* data = findLevel(*this, level);
    // RESOURCE-DATA GAP: the level's own height once data nodes answer it.
    return data ? defaultValue : defaultValue;
}

LumfDataNode* LumfMipMapNode::appendLevel()
{
    return createTypedChild<LumfDataNode>(
        *this, std::to_string(getNumChildren()), LumfDataNode::staticTypeKey(), false);
}

} // namespace lumf
