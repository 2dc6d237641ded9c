/*
 * Fills a BrdfModelInfo from a representation item instead of from model nodes. The item is first
 * resolved to the layer that holds it, and the specular, compensation and sheen readers then work
 * on that layer. Model kinds and variants are asked of the layer, while flags, lobe counts and
 * angle lists come from the specular item found in it. A false result can leave the info partly
 * filled, so callers must check it before using the fields.
 */
#include <miravel/brdf/BrdfModelInfo.h>

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <miravel/utils/Logger.h>

#include <boost/variant/get.hpp>

namespace MIRAVEL::brdf {

namespace {

using lumf::resource::LumfRepresentationItem;

/// The selector that takes a layer itself rather than one of its layers.
constexpr int wholeItem = 2;
/// What the layer search answers when no layer holds the item.
constexpr int onNoLayer = 3;

/// The layer of `item`'s outermost representation that holds `item`; the
/// top layer when none does.
LumfRepresentationItem* findLayer(const LumfRepresentationItem* item)
{
    // A null item gives a null layer, which the reader below passes on to the lookups unchanged.
    if (!item)
        return nullptr;
    auto* mutableItem = const_cast<LumfRepresentationItem*>(item);
    LumfRepresentationItem* outermost = lumf::resource::getRootRepresentation(mutableItem);
    int selector = lumf::resource::getLayerSelector(item);
    // The answer 3 is no valid layer here, so it is turned into 0 before the selection.
    if (selector == onNoLayer)
        selector = 0;
    return outermost->selectLayer(selector);
}

/// The number of values a list parameter holds; other alternatives count 1.
std::size_t countValues(const lumf::resource::ParameterValue& value)
{
    // Given a pointer, boost::get returns null on a type mismatch instead of throwing, so the
    // alternatives can be tried in turn.
    if (const auto* floats = boost::get<std::vector<float>>(&value))
        return floats->size();
    if (const auto* ints = boost::get<std::vector<std::int32_t>>(&value))
        return ints->size();
    if (const auto* texts = boost::get<std::vector<std::wstring>>(&value))
        return texts->size();
    return 1;
}

/// The specular item's model; false when its Gaussian lobes have other than
/// one phi angle.
bool readSpecularItem(const LumfRepresentationItem& layer, const LumfRepresentationItem& specular,
    BrdfModelInfo& info)
{
    info.modelKind = LumfRepresentationItem::readBrdfModelKind(&layer, wholeItem);
    info.variant = LumfRepresentationItem::readSpecularVariant(&layer, wholeItem);
    info.normalized = specular.getParameterByName("Normalized", false);
    info.anisotropic = specular.getParameterByName("Anisotropic", false);
    // The anisotropy and Fresnel variants are read whatever their flags say; comparison of two
    // infos skips them when the flag is off.
    info.anisotropyVariant = LumfRepresentationItem::readAnisotropyVariant(&layer, wholeItem);
    info.fresnel = specular.getParameterByName("Fresnel", false);
    info.fresnelVariant = LumfRepresentationItem::readFresnelVariant(&layer, wholeItem);
    info.originalModelKind = decode::SpecularVariant(specular.getStringParameter("OriginalModel"));
    info.numGaussLobes = specular.getIntParameter("NumGaussLobes", 0);
    info.numGaussParams = specular.getIntParameter("NumGaussParams", 0);
    info.gaussThetaAngles = specular.getFloatArrayParameter("GaussThetaAngles", {});
    info.integralThetaAngles = specular.getFloatArrayParameter("IntegralThetaAngles", {});

    const auto& parameters = specular.getParameters();
    const auto phiAngles = parameters.find("GaussPhiAngles");
    // A missing parameter is accepted. A single number counts as 1 and passes, while an empty list
    // counts as 0 and is rejected like a list of 2.
    if (phiAngles != parameters.end()) {
        const std::size_t count = countValues(phiAngles->second);
        if (count != 1) {
            MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
                << L"Unsupported Gaussian model with " << count << L" phi angles encountered.";
            // Leaving here skips numLobes, and the caller then skips the compensation and sheen
            // fields too.
            return false;
        }
    }
    info.numLobes = specular.getIntParameter("NumLobes", 1);
    return true;
}

} // namespace

// Returns true only if a specular item was found and its Gaussian phi angles are supported.
bool readBrdfModelInfo(BrdfModelInfo& info, const LumfRepresentationItem* item)
{
    const LumfRepresentationItem* layer = findLayer(item);
    const LumfRepresentationItem* specular
        = LumfRepresentationItem::getSpecularItem(layer, wholeItem);
    // The layer is dereferenced only after a specular item was found through it.
    if (specular && !readSpecularItem(*layer, *specular, info))
        return false;

    const bool specularCompensation
        = LumfRepresentationItem::getSpecularCompensationItem(layer, wholeItem) != nullptr;
    const bool diffuseCompensation
        = LumfRepresentationItem::getDiffuseCompensationItem(layer, wholeItem) != nullptr;
    // One compensation item is enough to turn the flag on; the two variants are stored separately,
    // and getEnergyPreservationVariant later settles which one applies.
    info.energyPreserving = specularCompensation || diffuseCompensation;
    info.specularEnergyPreservationVariant
        = LumfRepresentationItem::readSpecularCompensationVariant(layer, wholeItem);
    info.diffuseEnergyPreservationVariant
        = LumfRepresentationItem::readDiffuseCompensationVariant(layer, wholeItem);

    info.hasSheenModel = LumfRepresentationItem::getSheenItem(layer, wholeItem) != nullptr;
    info.sheenModel = LumfRepresentationItem::readSheenModel(layer, wholeItem);
    info.sheenVariant = LumfRepresentationItem::readSheenVariant(layer, wholeItem);

    // The missing specular item is reported last, so the compensation and sheen fields are already
    // filled when false is returned.
    if (!specular) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::error)
            << L"Missing specular model item";
        return false;
    }
    return true;
}

} // namespace MIRAVEL::brdf
