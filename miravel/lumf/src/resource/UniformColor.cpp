/*
 * Holds one value per channel of a colour spec. Construction from a vector, from three floats or
 * from a resource ends in checkedValues, which insists on matching counts; the fill constructor
 * takes its size from the spec instead.
 */
#include <lumf/resource/UniformColor.h>

#include <lumf/MaterialFileError.h>

#include <lumf/resource/Resource.h>
#include <lumf/resource/SpectralColorSpec.h>

#include <stdexcept>

namespace lumf::resource {

namespace {

// Runs in the initialiser list, so a mismatch throws before an object exists. A null spec is
// refused like a wrong count: three values with a one-channel spec throw.
ov::VectorXf checkedValues(const std::vector<float>& channelValues, const ColorSpecPtr& spec)
{
    if (!spec || spec->getNumChannels() != channelValues.size())
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Color spec and channel count do not match");
    // The map only views the caller's vector; returning it as a VectorXf copies the values out.
    return Eigen::Map<const ov::VectorXf>(
        channelValues.data(), static_cast<Eigen::Index>(channelValues.size()));
}

std::vector<float> valuesOfUniformResource(const Resource& resource)
{
    const ColorSpecPtr& spec = resource.getColorSpec();
    if (!spec)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Resource without color spec cannot be loaded into UniformColor object");
    const std::uint64_t channels = resource.getDimensions(0).channels;
    if (channels != spec->getNumChannels())
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Color spec and channel count do not match in resource");
    std::vector<float> values(static_cast<std::size_t>(channels));
    if (channels > 0) {
        // A texture may vary from place to place. Anything else reads the same everywhere, so the
        // single read at (0, 0) below is enough. With no channels both steps are skipped and the
        // result is empty.
        if (resource.isTexture)
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                "Non uniform resource cannot be loaded into UniformColor object");
        resource.getValues(values.data(), values.size(), 0.0f, 0.0f,
            ImageOrigin(ImageOrigin::TOP_LEFT), 0, false, true, 0);
    }
    return values;
}

} // namespace

UniformColor::UniformColor(const std::vector<float>& channelValues, const ColorSpecPtr& spec)
    : values(checkedValues(channelValues, spec))
    , colorSpec(spec)
{
}

UniformColor::UniformColor(float x, float y, float z, const ColorSpecPtr& spec)
    : UniformColor(std::vector<float> { x, y, z }, spec)
{
}

// Unlike the other constructors this accepts a null spec, which gives no values at all.
UniformColor::UniformColor(const ColorSpecPtr& spec, float fill)
    : values(
        ov::VectorXf::Constant(spec ? static_cast<Eigen::Index>(spec->getNumChannels()) : 0, fill))
    , colorSpec(spec)
{
}

UniformColor::UniformColor(const Resource& resource)
    : UniformColor(valuesOfUniformResource(resource), resource.getColorSpec())
{
}

std::size_t UniformColor::getNumChannels() const
{
    return colorSpec ? colorSpec->getNumChannels() : 0;
}

bool UniformColor::isSpectral() const
{
    return colorSpec && colorSpec->isSpectral();
}

// Wavelengths and values are paired by index. A spec that is null or not spectral fails the cast
// and gives an empty spectrum.
ov::Spectrum UniformColor::toSpectrum() const
{
    const auto* spectral = dynamic_cast<const SpectralColorSpec*>(colorSpec.get());
    if (!spectral)
        return {};
    return { std::vector<float>(spectral->wavelengths.begin(), spectral->wavelengths.end()),
        std::vector<float>(values.begin(), values.end()) };
}

} // namespace lumf::resource
