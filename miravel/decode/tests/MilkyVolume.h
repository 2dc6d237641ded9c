#pragma once

#include <lumf/material/VolumetricLayer.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/UniformColor.h>

namespace MIRAVEL::decode::test {

/// A scattering, slightly absorbing volume (g 0.3) behind an interface of
/// index `ior`.
inline lumf::VolumetricLayerParameters milkyVolume(double ior = 1.5)
{
    using lumf::resource::ColorSpec;
    using lumf::resource::UniformColor;
    lumf::VolumetricLayerParameters parameters;
    parameters.ior = ior;
    parameters.g = 0.3;
    parameters.sigmaA = UniformColor(0.2f, 0.1f, 0.05f, ColorSpec::sRGB_E());
    parameters.sigmaS = UniformColor(1.0f, 1.0f, 1.0f, ColorSpec::sRGB_E());
    return parameters;
}

} // namespace MIRAVEL::decode::test
