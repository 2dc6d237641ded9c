#pragma once

#include <ov/color/ColorSpace.h>
#include <ov/color/Colorimetry.h>

namespace lumf::resource {

/// A linear RGB space: its RGB-to-XYZ matrix (`ov::conversion_to_XYZ`, for
/// column vectors) together with the primaries and white point it comes
/// from. A plain value type; the shared spaces are built once on first use
/// (thread-safe) and live until exit.
struct TrichromaticSpace {
    ov::ColorMatrix rgbToXyz;
    ov::ColorSpace colorSpace;

    /// The space of the colour space's primaries and white point.
    static TrichromaticSpace fromColorSpace(const ov::ColorSpace& space);
    static TrichromaticSpace fromPrimaries(
        const ov::Primaries& primaries, const ov::Chromaticity& whitePoint);

    /// CIE XYZ itself (XYZ primaries, equal-energy white): the unit matrix.
    static const TrichromaticSpace& XYZ();
    /// sRGB primaries with the D65 white.
    static const TrichromaticSpace& sRGB_D65();
    /// sRGB primaries with the equal-energy white.
    static const TrichromaticSpace& sRGB_EqualEnergy();
};

} // namespace lumf::resource
