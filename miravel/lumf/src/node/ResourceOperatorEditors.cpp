/*
 * Edits, starting from an operator, the resources that its stored locations name. The property
 * setters hand a small edit to one helper, which resolves each location within the scope chosen by
 * `kind`, so they differ only in what they write. Image writing goes its own way: it gets or
 * creates a mip-map node at each location and shares the channels evenly among several. The
 * setters do not report skipped locations; only the image writer returns a result.
 */
#include <lumf/node/ResourceOperatorEditing.h>

#include <lumf/NodeNames.h>
#include <lumf/node/LocationResources.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>
#include <lumf/node/ResourceWriters.h>

#include <miravel/utils/Texture.h>

#include <functional>

namespace lumf {

namespace {

/// Applies `edit` to the resource that each location of `op` names in the
/// scope `kind`. A location of separators only names the scope itself; an
/// empty entry, like one that names nothing, is skipped: it locates nothing
/// for the readers either, and the scope's own settings are inherited by
/// every resource in it.
void editLocatedResources(LumfResourceOperatorNode& op, ResourceLocation kind,
    const std::function<void(LumfResourceNode&)>& edit)
{
    LumfResourceCollectionNode* scope = getOrCreateResourceScopeNode(op, kind, false);
    if (!scope)
        return;
    std::vector<std::string> components;
    const std::size_t count = getNumResourceLocations(op);
    // Entries are not compared with each other: two that name the same resource edit it twice, so
    // an edit must bear being repeated.
    for (std::size_t index = 0; index < count; ++index) {
        const std::string location = getResourceLocation(op, index);
        if (location.empty())
            continue;
        splitNodePath(location, components);
        if (components.empty()) {
            edit(*scope);
            continue;
        }
        // For "a/b" the holder is the node reached through "a" and the target is its child "b".
        // The edit runs only when that child is a resource node.
        LumfBaseNode* holder = navigateResourcePath(*scope, components);
        auto* target = holder ? dynamic_cast<LumfResourceNode*>(holder->getChild(components.back()))
                              : nullptr;
        if (target)
            edit(*target);
    }
}

/// Channels [first, first + count) of layer 0 of `source`.
MIRAVEL::utils::Texture<float> copyChannels(
    const MIRAVEL::utils::Texture<float>& source, std::uint64_t first, std::uint64_t count)
{
    // The source must have a first layer and at least first + count channels. With `first` 3 and
    // `count` 3, source channels 3, 4 and 5 become 0, 1 and 2.
    MIRAVEL::utils::Texture<float> part(source.getWidth(), source.getHeight(), 1, count);
    for (std::uint64_t y = 0; y < source.getHeight(); ++y)
        for (std::uint64_t x = 0; x < source.getWidth(); ++x)
            for (std::uint64_t c = 0; c < count; ++c)
                part(x, y, 0, c) = source(x, y, 0, first + c);
    return part;
}

/// True when every texture has `channels` channels and pixels behind its
/// first layer, so that splitting reads only what is there.
bool haveChannelsToSplit(
    const std::vector<MIRAVEL::utils::Texture<float>>& textures, std::uint64_t channels)
{
    for (const auto& texture : textures) {
        // A texture of zero width or height passes without layers or data, because copyChannels
        // then reads no pixel.
        const bool hasPixels = texture.getWidth() == 0 || texture.getHeight() == 0
            || (texture.getDepth() > 0 && texture.getData() != nullptr);
        if (texture.getChannels() != channels || !hasPixels)
            return false;
    }
    return true;
}

} // namespace

void clearLocatedColorSpecs(LumfResourceOperatorNode& op, ResourceLocation kind)
{
    editLocatedResources(
        op, kind, [](LumfResourceNode& resource) { resource.removeData("ColorSpec"); });
}

// Writes the link that findOwnColorSpecNode tries first, so when it resolves to a colour spec it
// wins over a "RColorSpec" name on the same resource.
void setLocatedColorSpecPath(
    LumfResourceOperatorNode& op, const std::string& path, ResourceLocation kind)
{
    editLocatedResources(
        op, kind, [&](LumfResourceNode& resource) { resource.writeLink("ColorSpec", path); });
}

void setLocatedColorSpec(
    LumfResourceOperatorNode& op, const LumfBaseNode* colorSpec, ResourceLocation kind)
{
    // Null changes nothing; it does not remove a spec already set, which is the task of
    // clearLocatedColorSpecs.
    if (colorSpec)
        setLocatedColorSpecPath(op, colorSpec->getPath(), kind);
}

void setOperatorDimensions(LumfResourceOperatorNode& op,
    const std::vector<std::wstring>& dimensions, ResourceLocation kind)
{
    // An operator with a metadata node keeps the dimensions there; `kind` is then unused and the
    // located resources stay unchanged.
    if (LumfMetaDataNode* metaData = getMetaDataNode(op)) {
        metaData->writeWStringListData("Dimensions", dimensions);
        return;
    }
    editLocatedResources(
        op, kind, [&](LumfResourceNode& resource) { resource.setLayout(dimensions); });
}

void setLocatedSizeMM(
    LumfResourceOperatorNode& op, double widthMM, double heightMM, ResourceLocation kind)
{
    // The sizes are narrowed to float. Uniform and colour nodes refuse them by returning false,
    // which is not passed on.
    editLocatedResources(op, kind, [&](LumfResourceNode& resource) {
        resource.setWidthMM(static_cast<float>(widthMM));
        resource.setHeightMM(static_cast<float>(heightMM));
    });
}

void setLocatedTextureOrigin(
    LumfResourceOperatorNode& op, ImageOrigin origin, ResourceLocation kind)
{
    editLocatedResources(
        op, kind, [&](LumfResourceNode& resource) { resource.setTextureOrigin(origin); });
}

void setLocatedParameterType(
    LumfResourceOperatorNode& op, RepresentationParameterType type, ResourceLocation kind)
{
    editLocatedResources(
        op, kind, [&](LumfResourceNode& resource) { resource.setParameterType(type, false); });
}

bool writeLocatedImages(LumfResourceOperatorNode& op,
    const std::vector<MIRAVEL::utils::Texture<float>>& textures,
    const std::vector<std::uint64_t>& order, const std::vector<std::uint64_t>& extents,
    ResourceLocation kind)
{
    // Tested before the scope is fetched, so a call without images cannot create one.
    if (textures.empty())
        return false;
    LumfResourceCollectionNode* scope = getOrCreateResourceScopeNode(op, kind, true);
    if (!scope)
        return false;
    const std::size_t count = getNumResourceLocations(op);
    if (count == 0)
        return false;
    const auto writeAt
        = [&](std::size_t index, const std::vector<MIRAVEL::utils::Texture<float>>& images) {
              LumfMipMapNode* target = getOrCreateResource<LumfMipMapNode>(
                  scope, getResourceLocation(op, index), true);
              return target && target->writeImagesWithLayout(images, order, extents, false);
          };
    // A single location takes the textures whole, with every layer and without the channel checks
    // below.
    if (count == 1)
        return writeAt(0, textures);

    const std::uint64_t channels = textures.front().getChannels();
    // All checks come before the first write, so an uneven split changes no image: 6 channels for
    // 4 locations leave a remainder of 2 and give false.
    if (channels % count != 0 || !haveChannelsToSplit(textures, channels))
        return false;
    // With 6 channels and 2 locations the share is 3: location 0 gets channels 0 to 2 and location
    // 1 gets 3 to 5, for each texture in the list.
    const std::uint64_t share = channels / count;
    bool allWritten = true;
    for (std::size_t index = 0; index < count; ++index) {
        std::vector<MIRAVEL::utils::Texture<float>> parts;
        parts.reserve(textures.size());
        for (const auto& texture : textures)
            parts.push_back(copyChannels(texture, index * share, share));
        // writeAt stands on the left of && so that it still runs after an earlier failure. One
        // failed location makes the result false, but the others are written all the same.
        allWritten = writeAt(index, parts) && allWritten;
    }
    return allWritten;
}

} // namespace lumf
