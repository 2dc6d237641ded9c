#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>

#include <lumf/ImageOrigin.h>
#include <lumf/node/ResourceSemantics.h>

#include <miravel/utils/Texture.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace MIRAVEL::brdf {

namespace {

/// Whether a resource of `semantic` sits in a layer: decides its defaults.
constexpr bool coatIsLayer = false;

} // namespace

CoatingLayer::CoatingLayer()
    : colorSpec(lumf::resource::ColorSpec::sRGB_E())
{
}

void CoatingLayer::setItem(const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coatItem)
{
    item = coatItem;
}

void CoatingLayer::setDescription(const CoatingDescription& coatDescription)
{
    description = coatDescription;
}

const decode::TransmissionVariant& CoatingLayer::getTransmissionModel() const
{
    return description.transmissionModel;
}

const decode::ClearcoatRefractionVariant& CoatingLayer::getTransmissionVariant() const
{
    return description.transmissionVariant;
}

const decode::SpecularVariant& CoatingLayer::getSpecularModel() const
{
    return description.specularModel;
}

const decode::BrdfModelVariant& CoatingLayer::getSpecularVariant() const
{
    return description.specularVariant;
}

const decode::FresnelVariant& CoatingLayer::getFresnelVariant() const
{
    return description.fresnelVariant;
}

float CoatingLayer::getMeanIor() const
{
    if (const auto ior = findResource(lumf::ClearCoatIOR))
        return ior->getMeanValue();
    return lumf::getResourceSemanticDefault(lumf::ClearCoatIOR, coatIsLayer);
}

CoatingLayer::TexturePtr CoatingLayer::getSpecularLobeTexture(bool allowDefault) const
{
    return textureOf(lumf::SpecularLobes, allowDefault);
}

CoatingLayer::TexturePtr CoatingLayer::getTransmissionLobeTexture(bool allowDefault) const
{
    return textureOf(lumf::TransmissionLobes, allowDefault);
}

CoatingLayer::TexturePtr CoatingLayer::getTransmissionColorTexture(bool allowDefault) const
{
    return textureOf(lumf::TransmissionColor, allowDefault);
}

CoatingLayer::TexturePtr CoatingLayer::getNormalTexture(bool allowDefault) const
{
    return textureOf(lumf::ClearCoatNormal, allowDefault);
}

bool CoatingLayer::hasNonUniformResource() const
{
    const auto normal = findResource(lumf::ClearCoatNormal);
    if (!normal)
        return false;
    const auto dims = normal->getDimensions(0);
    return dims.width > 1 || dims.height > 1 || dims.depth > 1;
}

lumf::resource::ResourcePtr CoatingLayer::findResource(int semantic) const
{
    const auto* resourceItem = item ? item->findResource(semantic, true) : nullptr;
    return resourceItem ? resourceItem->computeResource() : nullptr;
}

CoatingLayer::TexturePtr CoatingLayer::textureOf(int semantic, bool allowDefault) const
{
    auto texture = std::make_shared<lumf::resource::FloatTexture>();
    if (const auto resource = findResource(semantic)) {
        const lumf::ImageOrigin topLeft(EImageOriginBase::TOP_LEFT);
        if (resource->toTexture(
                texture.get(), topLeft, 0, true, std::nullopt, std::nullopt, nullptr, false))
            return texture;
    }
    if (!allowDefault)
        return nullptr;
    // Semantics whose channel count depends on the model get one channel.
    const auto channels
        = static_cast<std::uint64_t>(std::max(1, lumf::getResourceSemanticChannelCount(semantic)));
    lumf::convertResourceImageForSemantic(semantic, coatIsLayer, *texture, 1, 1, 1, channels);
    return texture;
}

std::shared_ptr<ClearCoatReflectionModel> CoatingLayer::createReflectionModel(
    const decode::SpecularVariant& model, const decode::BrdfModelVariant& variant,
    const decode::FresnelVariant& fresnel)
{
    const bool simpleFresnel = fresnel.isSet() && fresnel == FresnelVariantBase::SimpleFresnel;
    if (model.isSet()) {
        if (model == SpecularVariantBase::GGX && variant.isSet()
            && variant == BrdfModelVariantBase::Ross2005 && simpleFresnel)
            return std::make_shared<RoughClearCoatReflectionLumf18>();
    } else if (!variant.isSet() && (!fresnel.isSet() || simpleFresnel)) {
        return std::make_shared<SmoothClearCoat>();
    }
    throw std::runtime_error("Invalid reflection model specification for coating layer");
}

std::shared_ptr<ClearCoatTransmissionModel> CoatingLayer::createTransmissionModel(
    const decode::TransmissionVariant& model, const decode::ClearcoatRefractionVariant& variant)
{
    const auto variantIs = [&](ClearcoatRefractionVariantBase::value_type value) {
        return variant.isSet() && !variant.isSetButUnknown() && variant == value;
    };
    if (model.isSet() && !model.isSetButUnknown()) {
        switch (model.value()) {
        case TransmissionVariantBase::RefractiveDirac:
            if (variantIs(ClearcoatRefractionVariantBase::NoSolidAngleCompression))
                return std::make_shared<RefractiveCCTModel>();
            return std::make_shared<RefractiveCCTModelLumf18>();
        case TransmissionVariantBase::NonRefractiveDirac:
            if (variantIs(ClearcoatRefractionVariantBase::DSPBR2020x))
                return std::make_shared<SimpleNonRefractiveCCTModel>();
            return std::make_shared<NonRefractiveCCTModel>();
        case TransmissionVariantBase::GGX:
            throw std::runtime_error("GGX transmission not supported");
        }
    }
    throw std::runtime_error("Invalid transmission model specification for coating layer");
}

std::shared_ptr<ClearCoatTransmissionModel> CoatingLayer::transmissionModel() const
{
    if (!item)
        return nullptr;
    return createTransmissionModel(description.transmissionModel, description.transmissionVariant);
}

std::shared_ptr<CoatingLayer> makeCoatingLayer()
{
    return std::make_shared<CoatingLayer>();
}

} // namespace MIRAVEL::brdf
