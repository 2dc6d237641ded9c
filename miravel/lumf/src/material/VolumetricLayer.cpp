/*
 * Fills the parameters of a volumetric layer from a volume representation and the refractive index
 * of the coat above it. Each value is found by its semantic, computed to a resource and reduced to
 * a number or a uniform color. The phase function parameter g and both sigma items are required
 * and raise a material file error when absent, whereas the refractive index can be left out.
 */
#include <lumf/material/VolumetricLayer.h>

#include <lumf/MaterialFileError.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>

#include <ov/base/StringConversion.h>

#include <ov/color/Wavelengths.h>

#include <cmath>
#include <stdexcept>

namespace lumf {

VolumetricLayerParameters::VolumetricLayerParameters()
    : sigmaA(resource::ColorSpec::XYZ_E(), 0.0f)
    , sigmaS(resource::ColorSpec::XYZ_E(), 0.0f)
    , transmissionModel(TransmissionVariantBase::RefractiveDirac)
    , fresnelVariant(FresnelVariantBase::SimpleFresnel)
{
}

namespace {

// A missing item and an item that computes to nothing both give null, so callers need a single
// check.
resource::ResourcePtr computeVolumeResource(
    const resource::LumfRepresentationItem& volume, int semantic)
{
    const auto* item = volume.findResource(semantic, false);
    return item ? item->computeResource() : nullptr;
}

} // namespace

// Fields are assigned one after another, so an exception leaves those before it already changed.
// For example, a missing sigmaS item throws when g, phaseFunction and sigmaA have been set.
void readVolumeParameters(VolumetricLayerParameters& parameters,
    const resource::LumfRepresentationItem* volume, const std::optional<double>& coatIor)
{
    if (!volume)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Could not find volumetric node inside of clear coat filter node!");

    const auto phaseG = computeVolumeResource(*volume, VolumetricPhaseFuncG);
    const std::vector<float> gValues = phaseG ? firstTexelValues(*phaseG) : std::vector<float>();
    // Covers an absent resource as well as one with zero channels.
    if (gValues.empty())
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Cannot read g parameter from volume node");
    parameters.g = gValues.front();

    parameters.phaseFunction
        = ov::wstring_to_latin1_strict(volume->getStringParameter("PhaseFunction"));
    parameters.sigmaA = colorFromResourceItem(volume->findResource(VolumetricSigmaA, false));
    parameters.sigmaS = colorFromResourceItem(volume->findResource(VolumetricSigmaS, false));

    const auto volumeIor = computeVolumeResource(*volume, VolumetricIOR);
    parameters.ior = combineCoatAndVolumeIor(coatIor, volumeIor.get());
}

// A null item or one of another type is an error, but a color item without a computable resource
// falls back to the default of its semantic.
resource::UniformColor colorFromResourceItem(const resource::LumfResourceItem* item)
{
    if (!item || item->getParameterType() != RepresentationParameterTypeBase::Color)
        throw lumf::MaterialFileErrorOf<std::runtime_error>("Resource item is not a color!");
    if (const auto itemResource = item->computeResource())
        return resource::UniformColor(*itemResource);
    return makeSemanticDefaultColor(
        item->getParameterKey(), resource::isResourceReferencedByLayer(*item));
}

// Neither index given yields 1.0, and a single one is used as it is. If both are given they must
// differ by less than iorTolerance, a difference of exactly that size being refused, and the
// coat's value is returned.
double combineCoatAndVolumeIor(
    const std::optional<double>& coatIor, const resource::Resource* volumeIor)
{
    if (!volumeIor)
        return coatIor.value_or(1.0);
    const double volumeValue = volumeIor->getMeanValue();
    if (!coatIor)
        return volumeValue;
    // Written as "not below" so that a NaN on either side counts as a mismatch.
    if (!(std::abs(*coatIor - volumeValue) < iorTolerance))
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Clear coat IOR and volume IOR must be identical!");
    return *coatIor;
}

resource::UniformColor makeSemanticDefaultColor(int semantic, bool inLayer)
{
    // With both ends counted, 35 points from 380 to 720 lie 10 apart: 340 / 34.
    const auto wavelengths = ov::getRegularWavelengths(380.0f, 720.0f, ov::WavelengthCount(35));
    return resource::UniformColor(resource::ColorSpec::makeSpectral(wavelengths, "spectral"),
        getResourceSemanticDefault(semantic, inLayer));
}

std::vector<float> firstTexelValues(const resource::Resource& resource)
{
    const auto channels = static_cast<std::size_t>(resource.getDimensions(0).channels);
    std::vector<float> values(channels);
    // Zero channels skip the read and return an empty vector, which readVolumeParameters reports
    // as an unreadable g.
    if (channels > 0)
        resource.getValues(values.data(), channels, 0.0f, 0.0f,
            ImageOrigin(EImageOriginBase::TOP_LEFT), 0, false, false, 0);
    return values;
}

} // namespace lumf
