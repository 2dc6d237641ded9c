#pragma once

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/ColorSpecEnumerations.h>

#include <ov/base/Chromaticity.h>

#include <cstdint>
#include <vector>

namespace lumf::resource {

/// The output space of a display conversion: RGB primaries seen under an
/// illuminant, and how resource colour specifications reach it.
///
/// `mode` chooses the conversion: `exactForSpectral` integrates spectral
/// colour specifications under the illuminant, `exactForAll` does so for every
/// valid colour specification, and any other value always reads the channels
/// as RGB of these primaries under the equal-energy white.
///
/// A plain value type; any number of threads may read one.
struct TargetColorSpace {
    static constexpr std::int32_t exactForSpectral = 1;
    static constexpr std::int32_t exactForAll = 2;

    Illuminant illuminant;
    /// xy white point of `illuminant`.
    ov::Chromaticity whitePoint;
    /// xy of the red, green and blue primaries.
    ov::Primaries primaries;
    std::int32_t mode = 0;
};

/// The sRGB primaries seen under `illuminant`, converted in `mode`. Throws
/// std::runtime_error "Unknown illuminant <name>" when the illuminant has no
/// tabulated white point.
TargetColorSpace sRGBSpaceForIlluminant(const Illuminant& illuminant, std::int32_t mode);

/// The canonical projection of the observer of index `observerValue` (0 to
/// 2; any other index gives none), integrating with the method of index
/// `methodValue` (0 "Default"; any other gives none) under the target's
/// illuminant, normalised to `whitePoint`. Errors of the colour library pass
/// through.
CanonicalSpectralProjectionSpecPtr makeCanonicalProjectionForSpace(int observerValue,
    const std::vector<float>& observerParameters, int methodValue, const TargetColorSpace& target,
    const ov::Chromaticity& whitePoint);

} // namespace lumf::resource
