/*
 * Writes the coating's description into the parameters of the stored items: the transmission
 * model, the specular model and the clear-coat filter. The writers go through setParameter, which
 * touches a value only when it is new or different, and then set the version needed for the
 * feature they use. The names come from the description, while the lobe count and anisotropy are
 * read from the specular item's own texture.
 */
#include <miravel/brdf/CoatingLayer.h>

#include <lumf/LumfVersion.h>
#include <lumf/node/ResourceSemantics.h>

namespace MIRAVEL::brdf {

namespace {

/// Feature code of the two model items' parameters.
constexpr unsigned int modelParametersFeature = 20;
/// Feature codes of the clear-coat filter: the refracting coat, and the
/// non-refracting one that came later.
constexpr unsigned int refractiveFilterFeature = 1;
constexpr unsigned int nonRefractiveFilterFeature = 4;

/// Leaves an equal value alone, so that an unchanged item stays unchanged.
void setParameter(lumf::resource::LumfItem& item, const std::string& name,
    const lumf::resource::ParameterValue& value)
{
    auto& parameters = item.getParameters();
    const auto found = parameters.find(name);
    if (found == parameters.end())
        parameters.emplace(name, value);
    else if (!(found->second == value))
        found->second = value;
}

} // namespace

void CoatingLayer::writeTransmissionModelParameters(
    lumf::resource::LumfRepresentationItem& transmission) const
{
    setParameter(transmission, "TransmissionModel", description.transmissionModel.wstring());
    setParameter(transmission, "TransmissionVariant", description.transmissionVariant.wstring());
    setParameter(transmission, "FresnelVariant", description.fresnelVariant.wstring());
    // The geometry term belongs to GGX alone. Erasing it otherwise matters when an item that was
    // GGX before is rewritten for another model, since the old entry would stay behind.
    if (description.transmissionModel.isSet()
        && description.transmissionModel == TransmissionVariantBase::GGX)
        setParameter(transmission, "GeometryTerm", std::wstring(L"Ross2005"));
    else
        transmission.getParameters().erase("GeometryTerm");
    transmission.setVersion(lumf::getMinimumVersionForFeature(modelParametersFeature));
}

void CoatingLayer::writeSpecularModelParameters(
    lumf::resource::LumfRepresentationItem& specular) const
{
    setParameter(specular, "Model", description.specularModel.wstring());
    setParameter(specular, "Variant", description.specularVariant.wstring());
    setParameter(specular, "FresnelVariant", description.fresnelVariant.wstring());
    setParameter(specular, "Fresnel", true);
    setParameter(specular, "Normalized", true);
    // The lobe texture must already be attached to the item, because the two parameters below are
    // derived from it.
    const auto* lobeItem = specular.findResource(lumf::SpecularLobes, false);
    const auto lobes = lobeItem ? lobeItem->computeResource() : nullptr;
    // More than one channel marks the lobes as anisotropic; without a texture the value is false.
    setParameter(specular, "Anisotropic", lobes && lobes->getNumChannels() > 1);
    const auto lobeCount = lobes ? lobes->components.size() : 0;
    // One component stands for one lobe, so three components give 3. A missing or empty texture
    // gives 1, not 0.
    setParameter(specular, "NumLobes", static_cast<std::int32_t>(lobeCount ? lobeCount : 1));
    specular.setVersion(lumf::getMinimumVersionForFeature(modelParametersFeature));
}

void CoatingLayer::writeClearCoatFilterParameters(
    lumf::resource::LumfRepresentationItem& filter) const
{
    setParameter(filter, "TransmissionModel", description.transmissionModel.wstring());
    setParameter(filter, "TransmissionVariant", description.transmissionVariant.wstring());
    const bool nonRefractive = description.transmissionModel.isSet()
        && description.transmissionModel == TransmissionVariantBase::NonRefractiveDirac;
    // The non-refracting coat needs the later feature, so its filter gets the version for code 4.
    // Any other model, an unset one included, gets the version for code 1.
    filter.setVersion(lumf::getMinimumVersionForFeature(
        nonRefractive ? nonRefractiveFilterFeature : refractiveFilterFeature));
}

} // namespace MIRAVEL::brdf
