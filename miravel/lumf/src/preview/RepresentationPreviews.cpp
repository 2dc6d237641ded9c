/*
 * Finds the preview images of a representation in one of two places. A collection child made for
 * previews, when present, settles the answer on its own, even if it is empty. Without one, and
 * unless noFallback is set, the search goes on to the image enumeration below the representation
 * info node. Missing nodes and nodes of an unexpected type end in a zero count, an empty name or
 * null.
 */
#include <lumf/preview/RepresentationPreviews.h>

#include <lumf/LumfVersion.h>
#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/PreviewImageEnumeration.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>

namespace lumf {
namespace {

/// The enumeration of the fallback place, or null.
LumfEnumerationNode<LumfImageNode, LumfBaseNode>* fallbackImages(const LumfBaseNode& representation)
{
    LumfRepresentationInfoNode* info = getRepresentationInfo(representation);
    return info ? getPreviewImageEnumeration(*info, false) : nullptr;
}

// The index is checked before the collection is asked, so an index equal to the number of children
// already gives null.
LumfMipMapNode* primaryMipMap(
    const PreviewImageCollection& collection, std::uint32_t index, bool inCreationOrder)
{
    if (index >= collection.getNumChildren())
        return nullptr;
    return dynamic_cast<LumfMipMapNode*>(collection.getChildByIndex(index, inCreationOrder));
}

} // namespace

PreviewImageCollection* getPreviewImagesNode(const LumfBaseNode& representation)
{
    return dynamic_cast<PreviewImageCollection*>(
        representation.getChild("com.orvane.PreviewImages"));
}

std::uint32_t getNumPreviewImages(const LumfBaseNode& representation, bool noFallback)
{
    if (const auto* collection = getPreviewImagesNode(representation))
        return static_cast<std::uint32_t>(collection->getNumChildren());
    if (noFallback)
        return 0;
    const auto* images = fallbackImages(representation);
    return images ? static_cast<std::uint32_t>(images->getNumChildren()) : 0;
}

std::string getPreviewImageName(
    const LumfBaseNode& representation, std::uint32_t index, bool inCreationOrder, bool noFallback)
{
    if (const auto* collection = getPreviewImagesNode(representation)) {
        const auto* mipMap = primaryMipMap(*collection, index, inCreationOrder);
        // This is the name of the primary node, even where getPreviewImage hands out another node
        // in its place.
        return mipMap ? mipMap->getName() : std::string();
    }
    if (noFallback)
        return {};
    // inCreationOrder has no effect from here on, because fallback images are found by their
    // number.
    const auto* images = fallbackImages(representation);
    if (!images || !getImageByIndex(*images, index))
        return {};
    // Older files kept no preview names: the first one is the default view.
    return index == 0 ? "default" : "(unknown)";
}

LumfBaseNode* getPreviewImage(
    const LumfBaseNode& representation, std::uint32_t index, bool inCreationOrder, bool noFallback)
{
    if (const auto* collection = getPreviewImagesNode(representation)) {
        LumfMipMapNode* mipMap = primaryMipMap(*collection, index, inCreationOrder);
        if (!mipMap)
            return nullptr;
        // The newest node usable with the current version can differ from the primary one, so its
        // type is checked again.
        return dynamic_cast<LumfMipMapNode*>(findNewestUsableNode(mipMap, getCurrentVersion()));
    }
    if (noFallback)
        return nullptr;
    const auto* images = fallbackImages(representation);
    return images ? getImageByIndex(*images, index) : nullptr;
}

// Children are keyed by the decimal text of their index: index 2 looks for the child named "2".
LumfImageNode* getImageByIndex(const LumfBaseNode& enumeration, std::uint32_t index)
{
    return dynamic_cast<LumfImageNode*>(enumeration.getChild(std::to_string(index)));
}

} // namespace lumf
