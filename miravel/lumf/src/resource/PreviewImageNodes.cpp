/*
 * Builds preview pictures from the nodes of a material file. fromNode finds the colour
 * specification, uses sRGB_E if the node has none, can have a basis derived for the owning
 * material, and passes the result to fromResourceNode. That method checks the kind and shape of
 * the data, reads the pixels and trims them to the channels needed. An unsuitable node gives a
 * null pointer, which callers must test for.
 */
#include <lumf/resource/PreviewImage.h>

#include <lumf/RepresentationParameterType.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/resource/CopyImageChannels.h>
#include <lumf/resource/SpectralColorSpec.h>

#include <cstdint>
#include <vector>

namespace lumf::resource {

namespace {

/// Rank of a picture's "Data": rows, columns, channels.
constexpr std::size_t kPictureRank = 3;

/// The colour specification with a reconstruction derived from the example spectra of
/// the material that owns `context`; spectral colour specifications need none.
ColorSpecPtr canonicalForMaterial(const ColorSpecPtr& spec, const LumfBaseNode* context)
{
    const auto* nonSpectral = dynamic_cast<const NonSpectralColorSpec*>(spec.get());
    if (!nonSpectral)
        return spec;
    const ColorSpecPtr canonical = nonSpectral->canonicalizeForSpectrumNode(
        context ? getOwningMaterial(*context) : nullptr, false);
    // If no canonical form comes back, the specification is used as it was, so the picture is not
    // lost.
    return canonical ? canonical : spec;
}

} // namespace

std::shared_ptr<PreviewImage> PreviewImage::fromResourceNode(
    const LumfResourceNode* node, const ColorSpecPtr& spec)
{
    if (!node || !spec)
        return {};
    const RepresentationParameterType type = node->getParameterType(
        RepresentationParameterType(RepresentationParameterType::Color), false);
    const bool withAlpha = type == RepresentationParameterType::ColorAlpha;
    if (type != RepresentationParameterType::Color && !withAlpha)
        return {};
    std::vector<std::uint64_t> shape;
    // The shape is checked before the pixels are read, so data of another rank is turned down
    // without loading it.
    if (!node->getDataShape("Data", shape) || shape.size() != kPictureRank)
        return {};

    Texture stored;
    if (!node->readTexture(stored, 0, false))
        return {};
    const SizeMM size { node->getWidthMM(0.0f, false), node->getHeightMM(0.0f, false) };
    const ImageOrigin origin = node->getTextureOrigin(ImageOrigin(ImageOrigin::TOP_LEFT), false);

    const std::size_t needed = spec->getNumChannels() + (withAlpha ? 1 : 0);
    // Surplus channels can be cut off, but missing ones cannot be made up. A three-channel
    // specification with alpha needs four: a five-channel texture loses its last channel, a
    // three-channel one is refused.
    if (stored.getChannels() < needed)
        return {};
    if (stored.getChannels() > needed || stored.getDepth() > 1) {
        Texture cut(stored.getWidth(), stored.getHeight(), 1, needed);
        copyImageChannels(cut, 0, 0, needed, stored);
        stored = std::move(cut);
    }
    return makePreviewImage(std::move(stored), size, origin, spec);
}

std::shared_ptr<PreviewImage> PreviewImage::fromNode(
    const LumfBaseNode* context, const LumfResourceNode* node, int canonicalize)
{
    if (!node)
        return {};
    LumfColorSpecNode* specNode = getColorSpecNode(*node, false);
    ColorSpecPtr spec = specNode ? ColorSpec::fromNode(specNode, false) : ColorSpec::sRGB_E();
    // A provisional basis is enough here, because the check is not strict.
    if (spec && canonicalize == 1 && !spec->isCanonical(false))
        spec = canonicalForMaterial(spec, context);
    return fromResourceNode(node, spec);
}

} // namespace lumf::resource
