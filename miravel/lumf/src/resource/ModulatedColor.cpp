/*
 * Builds the operator tree that stands for a colour scaled by constant factors: a Mul item whose
 * operands are the colour read from its node and a uniform 1 x 1 texture holding the factors. The
 * texture takes the colour spec of the first resource found in the colour's own tree, so that both
 * operands share a colour space where possible. Factor lists of other lengths are first brought to
 * three channels.
 */
#include "ModulatedColor.h"

#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/LumfRepresentationItem.h>

#include <miravel/utils/Texture.h>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace lumf::resource {

namespace {

constexpr std::size_t colorChannels = 3;

/// The colour specification of the first lookup leaf with a resource at
/// or below `item`, depth first; null when there is none.
ColorSpecPtr findLeafColorSpec(const LumfResourceItem& item)
{
    // A lookup leaf without a resource does not end the search; it goes on through the children
    // and then the siblings.
    if (item.isLookupLeaf() && item.getResource())
        return item.getResource()->getColorSpec();
    for (std::size_t index = 0; index < item.getNumChildren(); ++index) {
        const auto* operand = dynamic_cast<const LumfResourceItem*>(item.getChild(index));
        if (!operand)
            continue;
        if (ColorSpecPtr spec = findLeafColorSpec(*operand))
            return spec;
    }
    return nullptr;
}

ResourcePtr makeUniformColor(const std::vector<float>& channelFactors, ColorSpecPtr spec)
{
    auto resource = boost::make_shared<Resource>();
    resource->isTexture = false;
    resource->parameterType = RepresentationParameterType(RepresentationParameterTypeBase::Color);
    // sRGB_E is the fallback when the colour operand is missing or none of its leaves gives a
    // spec.
    resource->setColorSpec(spec ? spec : ColorSpec::sRGB_E());
    FloatTexture texel(ov::Image<float>(1, 1, 1, colorChannels));
    // The texel has room for exactly three floats, so the list must not be longer;
    // toChannelFactors guarantees that length.
    std::copy(channelFactors.begin(), channelFactors.end(), texel.getData());
    resource->addComponent(boost::make_shared<LevelList>(LevelList { std::move(texel) }), {}, {});
    return resource;
}

} // namespace

std::vector<float> toChannelFactors(const std::vector<float>& factors)
{
    std::vector<float> channelFactors(colorChannels, 0.0f);
    for (std::size_t channel = 0; channel < colorChannels && !factors.empty(); ++channel)
        channelFactors[channel] = factors[std::min(channel, factors.size() - 1)];
    return channelFactors;
}

std::unique_ptr<LumfResourceItem> makeModulatedColor(LumfRepresentationItem& owner,
    const LumfResourceOperatorNode& colorNode, const std::vector<float>& factors,
    ResourceCache& cache)
{
    auto product
        = std::make_unique<LumfResourceItem>(ResourceOperatorType(ResourceOperatorTypeBase::Mul));
    // Only the parent pointer is set; the product stays with the returned unique_ptr until the
    // caller stores it in the owner.
    product->setParent(&owner);
    const LumfResourceItem* color = product->addOperandFromNode(&colorNode, cache);
    // The colour has to be added first, since its leaves supply the spec for the factor. If it
    // yields no item, the product ends up with the factor as its single operand.
    const ColorSpecPtr spec = color ? findLeafColorSpec(*color) : nullptr;

    auto factor = std::make_unique<LumfResourceItem>(
        ResourceOperatorType(ResourceOperatorTypeBase::Lookup));
    factor->setResource(makeUniformColor(toChannelFactors(factors), spec), false);
    product->addChild(std::move(factor));
    return product;
}

} // namespace lumf::resource
