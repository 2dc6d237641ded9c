#pragma once

#include <lumf/ColorEncodingVariant.h>

#include <miravel/utils/ScatteredDataInterpolator.h>
#include <ov/color/Colorimetry.h>

#include <cstdint>

namespace lumf::decoding {

/// What a factorised-BTF decoder needs of the measurement's hemisphere
/// before it decodes: counts, the two interpolators, the colour encoding and
/// matrix, and the vertical flip. A plain value filled by
/// `lumf::loadHemisphereLerpLUT`.
struct HemisphereLerpLUTData {
    std::uint64_t numViews = 0;
    std::uint64_t numLights = 0;
    MIRAVEL::utils::ScatteredDataInterpolator viewInterpolator;
    MIRAVEL::utils::ScatteredDataInterpolator lightInterpolator;
    ColorEncodingVariant colorEncodingVariant;
    ov::ColorMatrix colorMatrix = ov::ColorMatrix::zero();
    bool flipVertically = true;
};

} // namespace lumf::decoding
