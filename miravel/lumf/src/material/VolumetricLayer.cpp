#include <lumf/material/VolumetricLayer.h>

#include <lumf/node/ResourceSemantics.h>

#include <ov/color/Wavelengths.h>

#include <cmath>
#include <stdexcept>

namespace lumf {

VolumetricLayerParameters::VolumetricLayerParameters()
    : sigmaA(resource::ColorSpec::XYZ_E(), 0.0f)
    , sigmaS(resource::ColorSpec::XYZ_E(), 0.0f)
{
}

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
        throw std::runtime_error("Clear coat IOR and volume IOR must be identical!");
    return *coatIor;
}

resource::UniformColor makeSemanticDefaultColor(int semantic, bool inLayer)
{
    const auto wavelengths = ov::getRegularWavelengths(380.0f, 720.0f, ov::WavelengthCount(35));
    return resource::UniformColor(resource::ColorSpec::makeSpectral(wavelengths, "spectral"),
        getResourceSemanticDefault(semantic, inLayer));
}

std::vector<float> firstTexelValues(const resource::Resource& resource)
{
    const auto channels = static_cast<std::size_t>(resource.getDimensions(0).channels);
    std::vector<float> values(channels);
    if (channels > 0)
        resource.getValues(values.data(), channels, 0.0f, 0.0f,
            ImageOrigin(EImageOriginBase::TOP_LEFT), 0, false, false, 0);
    return values;
}

} // namespace lumf
