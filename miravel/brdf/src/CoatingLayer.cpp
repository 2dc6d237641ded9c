/*
 * Holds one clear coat as a summation item with a specular and a transmission model, plus a
 * description of which models these are. The layer is filled from a stored item, from an older
 * filter item or from separate resources; each way resets it first. Texture getters look up the
 * resource item, ask the texture cache for a prepared form and fall back to a default on request.
 * The description decides which lobe and color textures exist at all, so it has to be set before
 * they are asked for. Sizes are computed lazily under a mutex.
 */
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/LayerResources.h>

#include <lumf/ImageOrigin.h>
#include <lumf/LumfVersion.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "CoatItemKinds.h"
#include "SetEnumValue.h"

namespace MIRAVEL::brdf {

using detail::isSetTo;

namespace {

bool isSimpleFresnel(const decode::FresnelVariant& fresnel)
{
    return fresnel.isSet() && fresnel == FresnelVariantBase::SimpleFresnel;
}

} // namespace

// Accepts only the combinations of models a coat may have. The transmission model is mandatory,
// while an unset specular model means a smooth coat.
bool CoatingDescription::isValid() const
{
    if (!transmissionModel.isSet())
        return false;
    const auto variantIs = [this](ClearcoatRefractionVariantBase::value_type value) {
        return transmissionVariant.isSet() && transmissionVariant == value;
    };
    const bool variantUnset = !transmissionVariant.isSet();
    switch (transmissionModel.value()) {
    case TransmissionVariantBase::GGX:
        // Rough transmission takes no refraction variant and cannot go with a smooth reflection.
        if (!variantUnset || !specularModel.isSet())
            return false;
        break;
    case TransmissionVariantBase::RefractiveDirac:
        // Each Dirac model accepts an unset variant or the single one that belongs to it; the
        // other model's variant is refused.
        if (!variantUnset && !variantIs(ClearcoatRefractionVariantBase::NoSolidAngleCompression))
            return false;
        break;
    case TransmissionVariantBase::NonRefractiveDirac:
        if (!variantUnset && !variantIs(ClearcoatRefractionVariantBase::DSPBR2020x))
            return false;
        break;
    default:
        return false;
    }
    if (specularModel.isSet()) {
        // GGX with Ross2005 is the one rough reflection allowed, and the variant must be given
        // explicitly.
        if (!(specularModel == SpecularVariantBase::GGX && specularVariant.isSet()
                && specularVariant == BrdfModelVariantBase::Ross2005))
            return false;
    } else if (specularVariant.isSet()) {
        // A variant without a model is contradictory.
        return false;
    }
    return !fresnelVariant.isSet() || isSimpleFresnel(fresnelVariant);
}

CoatingLayer::CoatingLayer()
    : colorSpec(lumf::resource::ColorSpec::sRGB_E())
{
}

// Returns false for a null item, another kind of item or an unsupported combination of models. The
// previous content is gone in each of these cases because the reset comes first.
bool CoatingLayer::initFromRepresentationItem(
    const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coatItem,
    const lumf::resource::ColorSpecPtr& coatColorSpec)
{
    reset();
    if (coatItem && coatItem->getItemType() == clearCoatFilterKind) {
        colorSpec = coatColorSpec;
        return initFromClearCoatFilter(*coatItem);
    }
    // The summation must consist of exactly two children, and the lookups below then require one
    // of each model kind.
    if (!coatItem || coatItem->getItemType() != summationOperatorKind
        || coatItem->getNumSubItems() != 2)
        return false;
    const auto* specular = coatItem->findChild(specularModelKind);
    const auto* transmission = coatItem->findChild(transmissionModelKind);
    if (!specular || !transmission)
        return false;
    colorSpec = coatColorSpec;
    description.transmissionModel
        = decode::TransmissionVariant(transmission->getStringParameter("TransmissionModel"));
    description.transmissionVariant = decode::ClearcoatRefractionVariant(
        transmission->getStringParameter("TransmissionVariant"));
    description.specularModel = decode::SpecularVariant(specular->getStringParameter("Model"));
    description.specularVariant = decode::BrdfModelVariant(specular->getStringParameter("Variant"));
    description.fresnelVariant
        = decode::FresnelVariant(specular->getStringParameter("FresnelVariant"));
    // The description has a single Fresnel variant, taken from the specular model. The
    // transmission model's own is only checked: it may be unset or simple.
    const decode::FresnelVariant transmissionFresnel(
        transmission->getStringParameter("FresnelVariant"));
    if (!description.isValid()
        || (transmissionFresnel.isSet() && !isSimpleFresnel(transmissionFresnel)))
        return false;
    // Stored only after validation, so a rejected item is not kept. The layer shares it with the
    // caller and makes no copy.
    item = coatItem;
    return true;
}

// Builds a new summation item from the filter's parameters and resources; the filter itself is not
// changed.
bool CoatingLayer::initFromClearCoatFilter(const lumf::resource::LumfRepresentationItem& filter)
{
    // The older single-item form becomes the two-model form every reader
    // of the layer expects.
    constexpr unsigned int twoModelCoatFeature = 0;
    item = std::make_shared<lumf::resource::LumfRepresentationItem>(
        summationOperatorKind, lumf::getMinimumVersionForFeature(twoModelCoatFeature));
    item->setRepresentationClass(lumf::RepresentationClass(RepresentationClassBase::SVBSDF));
    auto* transmission = item->addSubItem(
        std::make_unique<lumf::resource::LumfRepresentationItem>(transmissionModelKind));
    auto* specular = item->addSubItem(
        std::make_unique<lumf::resource::LumfRepresentationItem>(specularModelKind));
    description.transmissionModel
        = decode::TransmissionVariant(filter.getStringParameter("TransmissionModel"));
    description.transmissionVariant
        = decode::ClearcoatRefractionVariant(filter.getStringParameter("TransmissionVariant"));
    // The specular model stays unset, so the result is a smooth coat. Validation therefore refuses
    // a filter that names GGX transmission, since that needs a specular model.
    description.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::SimpleFresnel);
    if (!description.isValid())
        return false;

    const auto* normal = filter.findResource(lumf::ClearCoatNormal, false);
    // Each model gets its own clone, because both carry a normal. A normal whose resource cannot
    // be computed is left out, and the normal getter then supplies its default.
    if (normal && normal->computeResource()) {
        transmission->setResourceItem(lumf::TransmissionNormal, normal->clone(true));
        specular->setResourceItem(lumf::SpecularNormal, normal->clone(true));
    }
    if (const auto* ior = filter.findResource(lumf::ClearCoatIOR, false))
        transmission->setResourceItem(lumf::TransmissionIOR, ior->clone(true));
    // The lobe value 0 is only a placeholder: with no GGX specular model set,
    // getSpecularLobeTexture returns null before looking for it.
    specular->setResourceItem(lumf::SpecularLobes,
        lumf::resource::LumfResourceItem::create(
            lumf::resource::makeUniformResource(0.0f, RepresentationParameterTypeBase::Lobe)));

    writeTransmissionModelParameters(*transmission);
    writeSpecularModelParameters(*specular);
    item->getRequiredVersion();
    return true;
}

// Clears the item, the description, the sizes and the texture cache with its target settings. The
// color spec is kept, so a caller that needs another one must set it afterwards.
void CoatingLayer::reset()
{
    item.reset();
    description = {};
    const std::lock_guard lock(m_sizeMutex);
    m_sizeMM.reset();
    m_sizePixels.reset();
    m_textureCache.clear();
    m_textureCache.setTargetSettings({});
}

// Drops only this layer's share of the item; the description, the computed sizes and the texture
// cache stay.
void CoatingLayer::releaseItem()
{
    item.reset();
}

// Builds the item from ready resources, each of which may be null and is then replaced by a
// default if the models need it. The description is not validated here, so the caller has to pass
// a consistent one.
bool CoatingLayer::initFromModels(const CoatingDescription& coatDescription,
    const PreparedResource& normal, const PreparedResource& ior,
    const PreparedResource& transmissionLobe, const PreparedResource& specularLobe,
    const PreparedResource& transmissionColor, const PreparedResource& internalReflection,
    const lumf::resource::ColorSpecPtr& coatColorSpec)
{
    reset();
    colorSpec = coatColorSpec;
    // Must come before the getters below, which consult the description to decide whether a lobe
    // or a color exists.
    description = coatDescription;
    item = std::make_shared<lumf::resource::LumfRepresentationItem>(summationOperatorKind);
    item->setRepresentationClass(lumf::RepresentationClass(RepresentationClassBase::SVBSDF));
    auto* specular = item->addSubItem(
        std::make_unique<lumf::resource::LumfRepresentationItem>(specularModelKind));
    auto* transmission = item->addSubItem(
        std::make_unique<lumf::resource::LumfRepresentationItem>(transmissionModelKind));
    const auto give = [](lumf::resource::LumfRepresentationItem* model, int key,
                          const PreparedResource& resource) {
        model->setResourceItem(key, lumf::resource::LumfResourceItem::create(resource));
    };
    // The new item holds no resources yet, so the getters give the defaults.
    const auto normalResource = normal ? normal : getNormalTexture(true);
    // Both models receive the same normal, and likewise the same index below, so reflection and
    // transmission agree on the surface.
    give(transmission, lumf::TransmissionNormal, normalResource);
    give(specular, lumf::SpecularNormal, normalResource);
    const auto iorResource = ior ? ior : getIorTexture(true);
    give(transmission, lumf::TransmissionIOR, iorResource);
    give(specular, lumf::SpecularIOR, iorResource);

    const bool ggxTransmission
        = isSetTo(description.transmissionModel, TransmissionVariantBase::GGX);
    const bool ggxSpecular = isSetTo(description.specularModel, SpecularVariantBase::GGX);
    // A rough coat without lobes of its own shares one lobe between models.
    PreparedResource sharedLobe;
    // Sharing applies only if both models are GGX and neither lobe was given. If just one is
    // missing, that one gets its own default and the given one is used as it is.
    if (ggxTransmission && !transmissionLobe && ggxSpecular && !specularLobe)
        sharedLobe = getSpecularLobeTexture(true);
    if (ggxTransmission)
        give(transmission, lumf::TransmissionLobes,
            sharedLobe             ? sharedLobe
                : transmissionLobe ? transmissionLobe
                                   : getTransmissionLobeTexture(true));
    if (ggxSpecular)
        give(specular, lumf::SpecularLobes,
            sharedLobe         ? sharedLobe
                : specularLobe ? specularLobe
                               : getSpecularLobeTexture(true));
    // The color is stored only for coats with a specular model outside the DSPBR2020x variant; a
    // color passed for another coat is ignored.
    if (hasTransmissionColor()) {
        give(transmission, lumf::TransmissionColor,
            transmissionColor ? transmissionColor : getTransmissionColorTexture(true));
        // GGX transmission has no internal reflection amount, which matches
        // getInternalReflectionTexture returning null for it.
        if (!ggxTransmission)
            give(transmission, lumf::TransmissionInternalReflectionAmount,
                internalReflection ? internalReflection : defaultInternalReflectionResource());
    }
    writeTransmissionModelParameters(*transmission);
    writeSpecularModelParameters(*specular);
    item->getRequiredVersion();
    return true;
}

// The size is computed once and kept until reset or prepareTextures drops it. The mutex is needed
// because this const method writes the kept value.
lumf::resource::SizeMM CoatingLayer::getSizeMM() const
{
    const std::lock_guard lock(m_sizeMutex);
    if (!m_sizeMM) {
        const auto target = m_textureCache.getTargetSettings().sizeMM;
        // A target size set through prepareTextures wins over the item's own largest size; with
        // neither, the size is 0 x 0.
        m_sizeMM = target ? lumf::resource::SizeMM { target->width, target->height }
            : item        ? item->getMaxSizeMM()
                          : lumf::resource::SizeMM { 0.0, 0.0 };
    }
    return *m_sizeMM;
}

// Works like getSizeMM, with the same mutex and the same order: target, item, then zero.
lumf::resource::PixelExtent CoatingLayer::getSizePixels() const
{
    const std::lock_guard lock(m_sizeMutex);
    if (!m_sizePixels) {
        const auto target = m_textureCache.getTargetSettings().pixelSize;
        m_sizePixels = target ? lumf::resource::PixelExtent { target->width, target->height }
            : item            ? item->getMaxSizePixels()
                              : lumf::resource::PixelExtent { 0, 0 };
    }
    return *m_sizePixels;
}

// Stores how textures are to be prepared. Bit 1 fixes the origin, bit 2 the pixel size, bit 4 the
// physical size and bit 8 clears the default size. For example, flags 6 fixes both sizes but not
// the origin. The color spec is taken whatever the flags are.
void CoatingLayer::prepareTextures(int flags, const lumf::ImageOrigin& origin,
    lumf::resource::PixelExtent pixelSize, lumf::resource::SizeMM& sizeMM,
    const lumf::resource::ColorSpecPtr& targetColorSpec)
{
    TextureTargetSettings settings;
    settings.colorSpec = targetColorSpec;
    // An unset origin becomes bottom left, so this bit always yields a definite one.
    if (flags & 1)
        settings.origin
            = origin.isSet() ? origin : lumf::ImageOrigin(EImageOriginBase::BOTTOM_LEFT);
    if (flags & 2) {
        // A zero extent asks for the item's own size. The product is formed in 64 bits because
        // 65536 x 65536 would wrap to 0 in 32 bits and look like a missing size.
        if (static_cast<std::uint64_t>(pixelSize.first) * pixelSize.second == 0 && item)
            pixelSize = item->getMaxSizePixels();
        settings.pixelSize = lumf::resource::PixelSize { pixelSize.first, pixelSize.second };
    }
    if (flags & 4) {
        // sizeMM is passed by reference: when the item's size is used, the caller sees it too.
        if (sizeMM.first * sizeMM.second == 0.0 && item)
            sizeMM = item->getMaxSizeMM();
        settings.sizeMM = lumf::resource::PhysicalSize { sizeMM.first, sizeMM.second };
    }
    {
        // The kept sizes may stem from the previous target settings, so they are dropped and
        // recomputed on the next request.
        const std::lock_guard lock(m_sizeMutex);
        m_sizeMM.reset();
        m_sizePixels.reset();
    }
    m_textureCache.setTargetSettings(settings);
    // Without bit 8 the default size is left alone and uniform values are kept instead.
    if (flags & 8)
        m_textureCache.setDefaultSize(std::nullopt);
    else
        m_textureCache.keepUniformValues(true);
}

// The description is not derived from the new item; setDescription has to supply a matching one.
void CoatingLayer::setItem(const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coatItem)
{
    item = coatItem;
    // Entries are keyed by item address: a freed item's address may come back.
    m_textureCache.clear();
}

void CoatingLayer::setDescription(const CoatingDescription& coatDescription)
{
    description = coatDescription;
}

decode::TransmissionVariant CoatingLayer::getTransmissionModel() const
{
    return description.transmissionModel;
}

decode::ClearcoatRefractionVariant CoatingLayer::getTransmissionVariant() const
{
    return description.transmissionVariant;
}

decode::SpecularVariant CoatingLayer::getSpecularModel() const
{
    return description.specularModel;
}

decode::BrdfModelVariant CoatingLayer::getSpecularVariant() const
{
    return description.specularVariant;
}

decode::FresnelVariant CoatingLayer::getFresnelVariant() const
{
    return description.fresnelVariant;
}

// Asking for the default guarantees a resource, so the mean can be taken without a null check.
float CoatingLayer::getMeanIor() const
{
    return getIorTexture(true)->getMeanValue();
}

// Reads three components at (u, v) using the texture's own origin. A coat without a normal map is
// sampled from the default normal.
bool CoatingLayer::getNormalAt(float u, float v, float* normal) const
{
    const auto texture = getNormalTexture(true);
    return texture->getValues(normal, 3, u, v, texture->textureOrigin, 0, true, true, 0);
}

lumf::resource::LumfResourceItem* CoatingLayer::getIorResourceItem() const
{
    return findModelResourceItem(lumf::TransmissionIOR, lumf::SpecularIOR, lumf::ClearCoatIOR);
}

lumf::resource::LumfResourceItem* CoatingLayer::getNormalResourceItem() const
{
    return findModelResourceItem(
        lumf::TransmissionNormal, lumf::SpecularNormal, lumf::ClearCoatNormal);
}

// Searches the transmission model first, then the specular model, then the item itself, each with
// its own key. If the two models hold different resources, the transmission one wins. Null if
// there is no item.
lumf::resource::LumfResourceItem* CoatingLayer::findModelResourceItem(
    int transmissionKey, int specularKey, int coatKey) const
{
    if (!item)
        return nullptr;
    if (const auto* transmission = item->findChild(transmissionModelKind))
        if (auto* resource = transmission->findResource(transmissionKey, false))
            return resource;
    if (const auto* specular = item->findChild(specularModelKind))
        if (auto* resource = specular->findResource(specularKey, false))
            return resource;
    // A coat item read before the two-model form carries its resources itself.
    return item->findResource(coatKey, true);
}

// Looks in one model and falls back to the item itself under the same key. Unlike the overload
// above, it does not consult the other model.
lumf::resource::LumfResourceItem* CoatingLayer::findModelResourceItem(int modelKind, int key) const
{
    if (!item)
        return nullptr;
    if (const auto* model = item->findChild(modelKind))
        if (auto* resource = model->findResource(key, false))
            return resource;
    return item->findResource(key, false);
}

// The cache is asked first, and the default is made only if it has nothing and the caller wants
// one. The result can therefore be null only without withDefault, provided makeDefault returns a
// resource.
CoatingLayer::PreparedResource CoatingLayer::preparedOrDefault(
    const lumf::resource::LumfResourceItem* resourceItem, bool withDefault,
    PreparedResource (*makeDefault)()) const
{
    auto prepared = m_textureCache.get(resourceItem);
    if (!prepared && withDefault)
        prepared = makeDefault();
    return prepared;
}

// A smooth coat has no transmission color, and neither has the DSPBR2020x variant. The color and
// internal reflection getters and initFromModels all depend on this rule.
bool CoatingLayer::hasTransmissionColor() const
{
    return description.specularModel.isSet()
        && !isSetTo(description.transmissionVariant, ClearcoatRefractionVariantBase::DSPBR2020x);
}

// Tells whether a stored normal map differs from the flat normal (0, 0, 1). No default is used, so
// a coat without a map, or with fewer than three values, is unperturbed.
bool CoatingLayer::hasPerturbedNormal() const
{
    const auto* normalItem = getNormalResourceItem();
    const auto texture = normalItem ? preparedTexture(m_textureCache.get(normalItem)) : nullptr;
    if (!texture || texture->getElementCount() < 3)
        return false;
    const float* texels = texture->getData();
    const std::size_t count = texture->getElementCount();
    // The first texel is compared exactly with the flat normal, so even a uniform but tilted
    // normal counts as perturbed.
    if (texels[0] != 0.0f || texels[1] != 0.0f || texels[2] != 1.0f)
        return true;
    // Compares the remaining values with the first texel, component by component: index 4 is
    // checked against index 1. This relies on three tightly packed channels.
    for (std::size_t i = 3; i < count; ++i)
        if (texels[i] != texels[i % 3])
            return true;
    return false;
}

CoatingLayer::PreparedResource CoatingLayer::getNormalTexture(bool withDefault) const
{
    return preparedOrDefault(getNormalResourceItem(), withDefault, &defaultNormalResource);
}

CoatingLayer::PreparedResource CoatingLayer::getIorTexture(bool withDefault) const
{
    return preparedOrDefault(getIorResourceItem(), withDefault, &defaultIorResource);
}

// Null for a smooth coat even if a default is requested, so callers must be ready for that.
CoatingLayer::PreparedResource CoatingLayer::getSpecularLobeTexture(bool withDefault) const
{
    // A smooth coat keeps a placeholder lobe that no model reads.
    if (!isSetTo(description.specularModel, SpecularVariantBase::GGX))
        return nullptr;
    return preparedOrDefault(findModelResourceItem(specularModelKind, lumf::SpecularLobes),
        withDefault, &defaultLobeResource);
}

// Mirrors the specular lobe getter: without GGX transmission the result is null, default or not.
CoatingLayer::PreparedResource CoatingLayer::getTransmissionLobeTexture(bool withDefault) const
{
    if (!isSetTo(description.transmissionModel, TransmissionVariantBase::GGX))
        return nullptr;
    return preparedOrDefault(findModelResourceItem(transmissionModelKind, lumf::TransmissionLobes),
        withDefault, &defaultLobeResource);
}

// Cannot use preparedOrDefault because the default color depends on a color spec, which that
// helper's argument-free function could not receive.
CoatingLayer::PreparedResource CoatingLayer::getTransmissionColorTexture(bool withDefault) const
{
    if (!hasTransmissionColor())
        return nullptr;
    auto prepared
        = m_textureCache.get(findModelResourceItem(transmissionModelKind, lumf::TransmissionColor));
    if (!prepared && withDefault) {
        // The target spec comes first, so that the default matches textures prepared for that
        // target; the layer's own spec is used if none is set.
        const auto targetSpec = m_textureCache.getTargetSettings().colorSpec;
        prepared = defaultTransmissionColorResource(targetSpec ? targetSpec : colorSpec);
    }
    return prepared;
}

// Null for GGX transmission and for coats without a transmission color, even with withDefault.
CoatingLayer::PreparedResource CoatingLayer::getInternalReflectionTexture(bool withDefault) const
{
    if (!hasTransmissionColor()
        || isSetTo(description.transmissionModel, TransmissionVariantBase::GGX))
        return nullptr;
    return preparedOrDefault(
        findModelResourceItem(transmissionModelKind, lumf::TransmissionInternalReflectionAmount),
        withDefault, &defaultInternalReflectionResource);
}

// Looks at the normal alone: a varying index, lobe or color does not make this true. A missing
// normal gives false.
bool CoatingLayer::hasNonUniformResource() const
{
    const auto normal = m_textureCache.get(getNormalResourceItem());
    if (!normal)
        return false;
    const auto dims = normal->getDimensions(0);
    return dims.width > 1 || dims.height > 1 || dims.depth > 1;
}

// Maps the parameters to a rough or a smooth model and throws for other combinations. A rough
// model needs its Fresnel variant set to simple, whereas a smooth one also accepts an unset
// variant.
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

// Chooses the class by model first and variant second. An unset or unknown model, like one the
// switch does not list, ends at the final throw.
std::shared_ptr<ClearCoatTransmissionModel> CoatingLayer::createTransmissionModel(
    const decode::TransmissionVariant& model, const decode::ClearcoatRefractionVariant& variant)
{
    const auto variantIs = [&](ClearcoatRefractionVariantBase::value_type value) {
        // An unknown variant is treated as no match, so it leads to the model's fallback class
        // instead of an error.
        return variant.isSet() && !variant.isSetButUnknown() && variant == value;
    };
    if (model.isSet() && !model.isSetButUnknown()) {
        switch (model.value()) {
        case TransmissionVariantBase::RefractiveDirac:
            if (variantIs(ClearcoatRefractionVariantBase::NoSolidAngleCompression))
                return std::make_shared<RefractiveCCTModel>();
            // The fallback for other variants and for none. It differs from RefractiveCCTModel by
            // an extra division by the squared index.
            return std::make_shared<RefractiveCCTModelLumf18>();
        case TransmissionVariantBase::NonRefractiveDirac:
            if (variantIs(ClearcoatRefractionVariantBase::DSPBR2020x))
                return std::make_shared<SimpleNonRefractiveCCTModel>();
            return std::make_shared<NonRefractiveCCTModel>();
        case TransmissionVariantBase::GGX:
            // The description may validly name GGX transmission, but no class evaluates it, so
            // creation fails with its own message.
            throw std::runtime_error("GGX transmission not supported");
        }
    }
    throw std::runtime_error("Invalid transmission model specification for coating layer");
}

// Returns null without an item, so a released layer has no transmission model even though its
// description remains. With an item, the exceptions of createTransmissionModel pass through.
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
