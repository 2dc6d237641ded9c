#pragma once

#include <ov/color/ColorSpace.h>
#include <ov/color/Colorimetry.h>

namespace lumf::resource {

/// A linear RGB space: its RGB-to-XYZ matrix (as ov::conversion_to_XYZ
/// gives it) and its chromaticities. A plain value type.
struct TrichromaticSpace {
    ov::ColorMatrix matrix;
    ov::ColorSpace colorSpace;

    /// The space of four chromaticities, its matrix computed from them.
    static TrichromaticSpace fromChromaticities(const ov::ColorSpace& colorSpace);
    /// sRGB primaries with the D65 white; built once, thread-safe.
    static const TrichromaticSpace& sRGB_D65();
    /// sRGB primaries with the equal-energy white; built once, thread-safe.
    static const TrichromaticSpace& sRGB_EqualEnergy();
};

} // namespace lumf::resource
