/*
 * Stores the images of a resource, and the values describing them, through an operator node. A
 * single component facing several stored locations is handed over whole to writeLocatedImages; in
 * the other cases component i is written to the resource node at location i, which is made when
 * missing. Origin, size, parameter type, dimensions and color spec follow once the images are in,
 * so a failed image write leaves those untouched.
 */
#include <lumf/resource/Resource.h>

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include "node/ResourceLegacy.h"

#include <miravel/utils/Texture.h>

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumf::resource {

namespace {

/// The origin files of major version 0 imply through the processing record
/// of the linked representation: "RightHanded" true meant BOTTOM_LEFT and
/// false TOP_LEFT. Without the record the readers take TOP_LEFT, so the
/// writer does too: a round trip must not turn the images over.
ImageOrigin legacyOrigin(const LumfBaseNode& operatorNode)
{
    const bool rightHanded
        = lumf::detail::readRightHandedRecord(resolveLinkedRepresentation(operatorNode))
              .value_or(false);
    return ImageOrigin(rightHanded ? ImageOrigin::BOTTOM_LEFT : ImageOrigin::TOP_LEFT);
}

/// The stored axis order a component was read with; empty when the reader
/// kept none.
std::vector<std::uint64_t> toAxisOrder(const ChannelLayoutEntry& entry)
{
    std::vector<std::uint64_t> order(entry.size());
    for (const auto& [axis, source] : entry) {
        // An axis outside 0 to size - 1, or a negative source, discards the whole order. Entries
        // for axes 0 and 3 alone give size 2, and 3 >= 2 returns empty, which isPlainOrder then
        // takes as plain.
        if (axis < 0 || source < 0 || static_cast<std::size_t>(axis) >= order.size())
            return {};
        order[static_cast<std::size_t>(axis)] = static_cast<std::uint64_t>(source);
    }
    return order;
}

/// Whether `order` is the order plain images are stored in, which needs no
/// layout of its own.
bool isPlainOrder(const std::vector<std::uint64_t>& order)
{
    std::vector<std::uint64_t> plain;
    getDefaultAxisOrder(order.size(), plain);
    return order.empty() || order == plain;
}

/// The resource node at `location` in `scope`, made when missing with the
/// class that will hold `levels`. Null when it cannot be had.
LumfResourceNode* findOrCreateTarget(
    LumfBaseNode& scope, const std::string& location, const LevelList& levels, bool texture)
{
    std::vector<std::string> components;
    splitNodePath(location, components);
    // A location without components names the scope itself; the cast yields null when the scope is
    // no resource node.
    if (components.empty())
        return dynamic_cast<LumfResourceNode*>(&scope);
    LumfBaseNode* holder = navigateOrCreateResourcePath(scope, components, true);
    if (!holder)
        return nullptr;
    // An existing resource node is reused with the class it has, even if the levels would now call
    // for another.
    if (auto* existing = dynamic_cast<LumfResourceNode*>(holder->getChild(components.back())))
        return existing;
    // A texture of one level gets a data node and one of four levels a mip map node; without a
    // texture the level count does not matter.
    const std::string& typeKey = !texture ? LumfUniformNode::staticTypeKey()
        : levels.size() <= 1              ? LumfDataNode::staticTypeKey()
                                          : LumfMipMapNode::staticTypeKey();
    return dynamic_cast<LumfResourceNode*>(holder->createChild(components.back(), typeKey, false));
}

} // namespace

bool Resource::writeToNode(LumfResourceOperatorNode* operatorNode, ResourceLocation scopeKind) const
{
    if (components.empty() || !operatorNode)
        return false;
    LumfResourceOperatorNode& op = *operatorNode;
    const std::size_t locationCount = getNumResourceLocations(op);
    bool written = true;
    bool originDue = true;
    // One component with three locations has no one-to-one match, so its level list goes out in
    // one call. Two components with three locations take the other branch, which sets the count to
    // two.
    if (components.size() == 1 && locationCount > 1) {
        const LumfFile* file = op.getFile();
        const LevelList& levels = *components.front();
        // channelLayouts and axisExtents run parallel to components and need an entry for each
        // one.
        const std::vector<std::uint64_t> order = toAxisOrder(channelLayouts.front());
        const bool plain = isPlainOrder(order);
        const std::vector<std::uint64_t> noAxes;
        if (file && file->getVersionMajor() < 1) {
            // For these files the origin is not recorded below: the images themselves are brought
            // into the origin the file implies.
            originDue = false;
            if (textureOrigin == legacyOrigin(op)) {
                written = writeLocatedImages(op, levels, plain ? noAxes : order,
                    plain ? noAxes : axisExtents.front(), scopeKind);
            } else {
                // The flip works on a local list, as the resource's own levels are const here.
                // Each level is turned, so that the mip levels keep matching one another.
                LevelList flipped = levels;
                for (FloatTexture& level : flipped)
                    level.flipVertically();
                written = writeLocatedImages(op, flipped, plain ? noAxes : order,
                    plain ? noAxes : axisExtents.front(), scopeKind);
            }
        } else {
            written = writeLocatedImages(op, levels, plain ? noAxes : order,
                plain ? noAxes : axisExtents.front(), scopeKind);
        }
    } else {
        // Set before the loop, which asks for a location at each index up to the component count.
        setNumResourceLocations(op, components.size());
        LumfResourceCollectionNode* scope = getOrCreateResourceScopeNode(op, scopeKind, true);
        for (std::size_t index = 0; index < components.size(); ++index) {
            const LevelList& levels = *components[index];
            LumfResourceNode* target = scope
                ? findOrCreateTarget(*scope, getResourceLocation(op, index), levels, isTexture)
                : nullptr;
            if (!target) {
                written = false;
                // The remaining components are still written, so a false result can leave some
                // nodes with new images.
                continue;
            }
            const std::vector<std::uint64_t> order = toAxisOrder(channelLayouts[index]);
            const bool asHalf = storagePrecision == 2;
            // Only a texture in an unusual axis order is stored with a layout; a uniform value
            // ignores its order.
            const bool ok = isTexture && !isPlainOrder(order)
                ? target->writeImagesWithLayout(levels, order, axisExtents[index], asHalf)
                : target->writeImages(levels, isTexture, asHalf);
            written = ok && written;
        }
    }
    if (!written)
        return false;

    if (originDue)
        setLocatedTextureOrigin(op, textureOrigin, scopeKind);
    setLocatedSizeMM(op, widthMM, heightMM, scopeKind);
    // An unset type leaves the stored one as it is, and so do empty channel names below.
    if (parameterType.isSet())
        setLocatedParameterType(op, parameterType, scopeKind);
    if (!channelNames.empty())
        setOperatorDimensions(op, channelNames, scopeKind);
    if (parameterType == RepresentationParameterType::Color) {
        LumfFile* file = op.getFile();
        // There are three outcomes: a written spec is linked, a resource without a spec clears the
        // stored ones, and a spec that could not be written leaves them alone while the method
        // still returns true.
        const LumfColorSpecNode* specNode = colorSpec && file
            ? colorSpec->writeToFile(file, ColorSpec::requiredVersionForSpectral())
            : nullptr;
        if (specNode)
            setLocatedColorSpec(op, specNode, scopeKind);
        else if (!colorSpec)
            clearLocatedColorSpecs(op, scopeKind);
    }
    return true;
}

} // namespace lumf::resource
