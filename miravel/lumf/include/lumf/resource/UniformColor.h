#pragma once

#include <lumf/resource/ColorSpec.h>

#include <ov/color/EigenTypes.h>
#include <ov/color/Spectrum.h>

#include <vector>

namespace lumf::resource {

class Resource;

/// One colour: a value per channel with the colour specification that says
/// what they mean. A value type; not thread-safe for concurrent writes.
///
/// The constructors throw std::runtime_error "Color spec and channel count
/// do not match" when the colour specification's channel count differs
/// from the values; from a resource they throw "Resource without color
/// spec cannot be loaded into UniformColor object", "Color spec and channel
/// count do not match in resource" or "Non uniform resource cannot be
/// loaded into UniformColor object".
class UniformColor final {
public:
    ov::VectorXf values;
    ColorSpecPtr colorSpec;

    UniformColor(const std::vector<float>& channelValues, const ColorSpecPtr& spec);
    UniformColor(float x, float y, float z, const ColorSpecPtr& spec);
    /// As many values as `spec` has channels, all `fill`.
    UniformColor(const ColorSpecPtr& spec, float fill);
    /// The single texel of a uniform resource with a colour specification.
    explicit UniformColor(const Resource& resource);

    std::size_t getNumChannels() const;
    bool isSpectral() const;
    /// The wavelengths and values of a spectral colour; empty otherwise.
    ov::Spectrum toSpectrum() const;
};

} // namespace lumf::resource
