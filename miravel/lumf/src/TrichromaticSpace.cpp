/*
 * Pairs a colour space with the RGB-to-XYZ matrix computed from it; the two sRGB variants differ
 * in their white point and are each computed once.
 */
#include <lumf/resource/TrichromaticSpace.h>

#include <ov/color/RGBConversion.h>

namespace lumf::resource {

TrichromaticSpace TrichromaticSpace::fromChromaticities(const ov::ColorSpace& colorSpace)
{
    // Matrix and colour space come from the same argument, so they agree.
    return { ov::conversion_to_XYZ(colorSpace.primaries, colorSpace.whitePoint), colorSpace };
}

const TrichromaticSpace& TrichromaticSpace::sRGB_D65()
{
    static const TrichromaticSpace space = fromChromaticities(ov::ColorSpace::sRGB_D65());
    return space;
}

const TrichromaticSpace& TrichromaticSpace::sRGB_EqualEnergy()
{
    static const TrichromaticSpace space = fromChromaticities(ov::ColorSpace::sRGB_EqualEnergy());
    return space;
}

} // namespace lumf::resource
