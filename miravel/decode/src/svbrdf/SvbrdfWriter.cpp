/*
 * Writes the model out as a tree of representation items and keeps the result. The base SVBRDF
 * becomes a sum of diffuse, specular, sheen and transmission items; an optional coating layer, the
 * height and the alpha are added around it in a layered representation, which makes the final
 * item. That item is then converted down if the model can be stored in an older format version.
 * The kept item is not refreshed by a change of parameters, so whoever makes one has to call for a
 * rebuild.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/decode/LayeredRepresentation.h>

#include "KnownVariant.h"

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace MIRAVEL::brdf {

namespace {

using lumf::resource::LumfRepresentationItem;
using ItemType = lumf::resource::RepresentationItemType;
using Item = std::unique_ptr<LumfRepresentationItem>;

Item newItem(int type, const lumf::LumfVersion& version)
{
    return std::make_unique<LumfRepresentationItem>(type, version);
}

// Calls with an unsigned feature number, such as 11u, land here, and the item starts at the lowest
// version that supports the feature.
Item newItem(int type, unsigned feature)
{
    return newItem(type, lumf::getMinimumVersionForFeature(feature));
}

// Such a variant is an error for the base layer, while readCoatingDescription assigns it to coats
// as a matter of course.
void refuseSimpleFresnel(const BrdfModelInfo& info)
{
    if (is(info.fresnelVariant, FresnelVariantBase::SimpleFresnel))
        throw std::runtime_error("SimpleFresnel not supported in base layer");
}

// Variant names for anisotropy and Fresnel are written only when their flag is set, so a reader
// has to look at the flag first. The lobe table's description is added for the two Gaussian kinds
// alone.
void writeSpecularParameters(LumfRepresentationItem& item, const BrdfModelInfo& info)
{
    item.setStringParameter("Model", info.modelKind.wstring());
    item.setStringParameter("Variant", info.variant.wstring());
    item.setBoolParameter("Normalized", info.normalized);
    item.setBoolParameter("Anisotropic", info.anisotropic);
    if (info.anisotropic)
        item.setStringParameter("AnisotropyVariant", info.anisotropyVariant.wstring());
    item.setBoolParameter("Fresnel", info.fresnel);
    if (info.fresnel)
        item.setStringParameter("FresnelVariant", info.fresnelVariant.wstring());
    item.setIntParameter("NumLobes", info.numLobes);
    if (is(info.modelKind, SpecularVariantBase::Gaussian)
        || is(info.modelKind, SpecularVariantBase::Gaussian2)) {
        item.setStringParameter("OriginalModel", info.originalModelKind.wstring());
        item.setIntParameter("NumGaussParams", info.numGaussParams);
        item.setIntParameter("NumGaussLobes", info.numGaussLobes);
        item.setFloatListParameter("GaussThetaAngles", info.gaussThetaAngles);
        item.setFloatListParameter("IntegralThetaAngles", info.integralThetaAngles);
    }
}

} // namespace

// Gives the specular colour as it must be stored under info, whose Fresnel variant may differ from
// the one in modelInfo. The result is either the model's own resource or a new one, and may be
// null in the first case.
svbrdf::ResourcePtr svbrdf::storedSpecularColor(const BrdfModelInfo& info) const
{
    ResourcePtr specular = parameters[lumf::SpecularColor];
    const ResourcePtr& fresnel = parameters[lumf::SpecularFresnel];
    // A normalised-Fresnel colour holds F0 already; stored as plain Schlick
    // it is divided back out.
    if (info.fresnelVariant == modelInfo.fresnelVariant || !fresnel
        || !fresnel->differsFrom(1.0f, 0))
        return specular;
    ResourcePtr converted;
    if (specular) {
        // The division below works in place, so it is done on a copy and the model's parameter
        // keeps its value. A colour of 0.02 with F0 of 0.04 is stored as 0.5.
        converted = boost::make_shared<lumf::resource::Resource>(*specular);
    } else {
        const auto channels = std::uint64_t(getChannelCount());
        // A missing colour still has to be divided, so its default is made explicit first.
        converted = lumf::resource::Resource::makeDefaultResource(
            lumf::SpecularColor, false, channels, colorSpec);
    }
    *converted /= *fresnel;
    return converted;
}

// Builds the tree from the inside out: diffuse and specular are summed, sheen wraps that sum, and
// transmission is added last. Each item is moved into its parent and must not be touched
// afterwards. A throw along the way discards the partial tree and leaves the model unchanged.
std::shared_ptr<LumfRepresentationItem> svbrdf::buildBaseItem(const BrdfModelInfo& info) const
{
    // Also used by the transmission item below, so that both items refer to the same resource even
    // when it had to be converted.
    const ResourcePtr specularColor = storedSpecularColor(info);
    const auto& p = parameters;
    Item root = newItem(ItemType::SummationOperator, 0u);

    Item diffuse = newItem(ItemType::LambertDiffuseModel, lumf::LumfVersion { 1, 0, 0 });
    diffuse->setStringParameter("Model", std::wstring(L"Lambert"));
    storeParameter(*diffuse, lumf::DiffuseColor, p[0], nullptr, diffuseFactor);
    storeParameter(*diffuse, lumf::DiffuseNormal, p[1], p[4], nullptr);
    // Energy preservation treats the two parts differently: the diffuse item is multiplied by its
    // compensation, whereas the specular compensation further down is a summand of its own.
    if (info.energyPreserving) {
        Item compensation = newItem(ItemType::DiffuseCompensationModel, 11u);
        compensation->setStringParameter(
            "Variant", info.diffuseEnergyPreservationVariant.wstring());
        Item product = newItem(ItemType::MultiplicationOperator, 11u);
        product->addSubItem(std::move(diffuse));
        product->addSubItem(std::move(compensation));
        root->addSubItem(std::move(product));
    } else {
        root->addSubItem(std::move(diffuse));
    }

    Item specular
        = newItem(ItemType::SpecularModel, requiredVersionForItem(ItemType::SpecularModel, info));
    storeParameter(*specular, lumf::SpecularColor, specularColor, nullptr, specularFactor);
    storeParameter(*specular, lumf::SpecularNormal, p[4], p[1], nullptr);
    storeParameter(*specular, lumf::SpecularLobes, p[5], nullptr, nullptr);
    refuseSimpleFresnel(info);
    storeParameter(*specular, lumf::SpecularFresnel, p[6], nullptr, nullptr);
    storeParameter(*specular, lumf::SpecularAnisoRotation, p[7], nullptr, nullptr);
    storeParameter(*specular, lumf::SpecularAmount, p[3], nullptr, nullptr);
    storeParameter(*specular, lumf::SpecularGaussianLobes, p[32], nullptr, nullptr);
    writeSpecularParameters(*specular, info);
    root->addSubItem(std::move(specular));
    if (info.energyPreserving) {
        Item compensation = newItem(ItemType::SpecularCompensationModel, 11u);
        compensation->setStringParameter(
            "Variant", info.specularEnergyPreservationVariant.wstring());
        root->addSubItem(std::move(compensation));
    }

    if (info.hasSheenModel) {
        Item sheen = newItem(
            ItemType::CharlieSheenModel, requiredVersionForItem(ItemType::CharlieSheenModel, info));
        storeParameter(*sheen, lumf::SheenColor, p[10], nullptr, nullptr);
        storeParameter(*sheen, lumf::SheenLobes, p[11], nullptr, nullptr);
        storeParameter(*sheen, lumf::SheenNormal, p[12], p[1], nullptr);
        sheen->setStringParameter("Model", info.sheenModel.wstring());
        sheen->setStringParameter("Variant", info.sheenVariant.wstring());
        // The whole sum built so far is scaled by the sheen compensation, and a new root adds the
        // sheen itself: sum(product(compensation, base), sheen). This has to follow the diffuse
        // and specular parts, or they would escape the scaling.
        Item product = newItem(ItemType::MultiplicationOperator, 23u);
        product->addSubItem(newItem(ItemType::SheenCompensationModel, 23u));
        product->addSubItem(std::move(root));
        root = newItem(ItemType::SummationOperator, 0u);
        root->addSubItem(std::move(product));
        root->addSubItem(std::move(sheen));
    }

    // Added after the sheen step, so with sheen present the transmission sits in the outer sum and
    // is not scaled by the sheen compensation.
    if (p[lumf::TransmissionColor]) {
        Item transmission = newItem(
            ItemType::TransmissionModel, requiredVersionForItem(ItemType::TransmissionModel, info));
        transmission->setResourceItem(lumf::TransmissionColor,
            lumf::resource::LumfResourceItem::create(p[lumf::TransmissionColor]));
        transmission->setStringParameter("TransmissionModel", transmissionModel.wstring());
        transmission->setStringParameter("TransmissionVariant", transmissionVariant.wstring());
        if (!info.fresnel)
            throw std::runtime_error("Transmission always requires a Fresnel term");
        // Sharing is tested by pointer, so an equal copy is refused as well, while an unset
        // resource passes. The comparison uses the model's own p[2] because specularColor may
        // already be a converted copy.
        if (p[16] && p[16] != p[2])
            throw std::runtime_error("The specular color resource of the transmission model "
                                     "must be shared with the specular model");
        if (p[18] && p[18] != p[6])
            throw std::runtime_error("The Fresnel resource of the transmission model must be "
                                     "shared with the specular model");
        transmission->setStringParameter("FresnelVariant", info.fresnelVariant.wstring());
        refuseSimpleFresnel(info);
        storeParameter(*transmission, lumf::TransmissionNormal, p[14], p[1] ? p[1] : p[4], nullptr);
        storeParameter(
            *transmission, lumf::TransmissionSpecularColor, specularColor, nullptr, specularFactor);
        storeParameter(*transmission, lumf::TransmissionSpecularAmount, p[17], p[3], nullptr);
        // For this variant getTextureKeySet leaves out the Fresnel key as well.
        if (!is(info.fresnelVariant, FresnelVariantBase::Schlick1994ColoredNoSeparateF0))
            storeParameter(*transmission, lumf::TransmissionFresnel, p[6], nullptr, nullptr);
        root->addSubItem(std::move(transmission));
    }

    root->getRequiredVersion();
    root->setRepresentationClass(lumf::RepresentationClass(info.energyPreserving
            ? lumf::RepresentationClass::EnergyPreservingSVBRDF
            : lumf::RepresentationClass::SVBRDF));
    return std::shared_ptr<LumfRepresentationItem>(std::move(root));
}

// Returns null for a model without a clearcoat, which buildLayeredRepresentation takes as no layer
// to add.
std::shared_ptr<CoatingLayer> svbrdf::buildCoatingLayer() const
{
    if (!hasClearcoat())
        return nullptr;
    const ResourcePtr normal = getUniqueParameter(
        lumf::ClearCoatNormal, { lumf::TransmissionNormal, lumf::SpecularNormal });
    const ResourcePtr ior
        = getUniqueParameter(lumf::ClearCoatIOR, { lumf::TransmissionIOR, lumf::SpecularIOR });
    // readCoatingDescription keeps a foreign model name as an unknown value; with a clearcoat
    // present, such a value is stopped here when the coat is written.
    if (!is(coatTransmissionVariant, TransmissionVariantBase::RefractiveDirac)
        && !is(coatTransmissionVariant, TransmissionVariantBase::NonRefractiveDirac))
        throw std::runtime_error("Unsupported transmission model!");
    // Gathers the same five settings that setCoatingDescription spreads over the members, so a new
    // field has to be added to both.
    CoatingDescription description;
    description.transmissionModel = coatTransmissionVariant;
    description.transmissionVariant = coatRefractionVariant;
    description.specularModel = coatReflectionModel;
    description.specularVariant = coatReflectionVariant;
    description.fresnelVariant = coatFresnelVariant;
    auto layer = makeCoatingLayer();
    layer->initFromModels(description, normal, ior, nullptr, coatParameters[lumf::SpecularLobes],
        coatParameters[lumf::TransmissionColor],
        coatParameters[lumf::TransmissionInternalReflectionAmount], colorSpec);
    return layer;
}

std::shared_ptr<decode::LayeredRepresentation> svbrdf::buildLayeredRepresentation() const
{
    auto layered = std::make_shared<decode::LayeredRepresentation>();
    if (auto layer = buildCoatingLayer())
        layered->addLayer(layer);
    // The storage info can differ from modelInfo, for instance in the Fresnel variant;
    // storedSpecularColor compares the two to adapt the colour.
    layered->setBase(buildBaseItem(getModelInfoForStorage()));
    layered->height = parameters[lumf::DisplacementHeight];
    layered->alpha = parameters[lumf::TransparencyAlpha];
    return layered;
}

std::unique_ptr<LumfRepresentationItem> svbrdf::buildRepresentationItem() const
{
    Item root = buildLayeredRepresentation()->createRepresentationItem();
    if (!root)
        return root;
    const BrdfModelInfo stored = getModelInfoForStorage();
    const lumf::LumfVersion version = getMinimumFormatVersion(&stored);
    // Conversion only goes downwards, to the lowest version that can hold the stored model. If it
    // yields nothing, the item stays at its higher version.
    if (version < root->getVersion())
        if (Item converted = root->convertForVersion(version))
            root = std::move(converted);
    return root;
}

// Builds the new item in full before replacing the old one, so an exception leaves the old item in
// place. A null result does replace it, and the return value is then false.
bool svbrdf::rebuildRepresentationItem()
{
    std::shared_ptr<LumfRepresentationItem> rebuilt = buildRepresentationItem();
    if (rebuilt && representationItem) {
        // The model has no member for this text, so it is carried over from the item about to be
        // replaced.
        const std::wstring info = representationItem->getStringParameter("ProcessingInfo");
        if (!info.empty())
            rebuilt->setStringParameter("ProcessingInfo", info);
    }
    representationItem = rebuilt;
    return static_cast<bool>(representationItem);
}

svbrdf::ItemPtr& svbrdf::getRepresentationItem(bool create)
{
    // An existing item is returned as it is. Without create the result may be null, and the
    // reference is to the member itself, so a later rebuild shows through it.
    if (!representationItem && create)
        rebuildRepresentationItem();
    return representationItem;
}

} // namespace MIRAVEL::brdf
