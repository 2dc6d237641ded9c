/*
 * Pairs a colour space with its RGB-to-XYZ matrix, which fromColorSpace derives from the primaries
 * and the white point; the other factories all go through it.
 */
#include <lumf/resource/TrichromaticSpace.h>

#include <ov/color/RGBConversion.h>

namespace lumf::resource {

TrichromaticSpace TrichromaticSpace::fromColorSpace(const ov::ColorSpace& space)
{
    return { ov::conversion_to_XYZ(space.primaries, space.whitePoint), space };
}

TrichromaticSpace TrichromaticSpace::fromPrimaries(
    const ov::Primaries& primaries, const ov::Chromaticity& whitePoint)
{
    return fromColorSpace(ov::ColorSpace { primaries, whitePoint });
}

const TrichromaticSpace& TrichromaticSpace::XYZ()
{
    // Built on the first call and shared from then on. The language makes this initialisation
    // thread-safe, so the reference can be handed out without a lock.
    static const TrichromaticSpace space = fromColorSpace(ov::ColorSpace::XYZ());
    return space;
}

const TrichromaticSpace& TrichromaticSpace::sRGB_D65()
{
    static const TrichromaticSpace space = fromColorSpace(ov::ColorSpace::sRGB_D65());
    return space;
}

const TrichromaticSpace& TrichromaticSpace::sRGB_EqualEnergy()
{
    static const TrichromaticSpace space = fromColorSpace(ov::ColorSpace::sRGB_EqualEnergy());
    return space;
}

} // namespace lumf::resource
