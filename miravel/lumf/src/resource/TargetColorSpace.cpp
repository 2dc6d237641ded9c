/*
 * Fills the plain records of a colour target: a space with sRGB primaries whose white point
 * follows the given illuminant, and a canonical projection spec that takes its illuminant from
 * such a space.
 */
#include <lumf/resource/TargetColorSpace.h>

#include <lumf/resource/Illuminants.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <boost/make_shared.hpp>

namespace lumf::resource {

TargetColorSpace sRGBSpaceForIlluminant(const Illuminant& illuminant, std::int32_t mode)
{
    TargetColorSpace space;
    space.illuminant = illuminant;
    space.whitePoint = whitePointOfIlluminant(illuminant);
    // Only the primaries come from the equal-energy space; its own white point is left behind.
    space.primaries = TrichromaticSpace::sRGB_EqualEnergy().colorSpace.primaries;
    space.mode = mode;
    return space;
}

CanonicalSpectralProjectionSpecPtr makeCanonicalProjectionForSpace(int observerValue,
    const std::vector<float>& observerParameters, int methodValue, const TargetColorSpace& target,
    const ov::Chromaticity& whitePoint)
{
    CIEObserver observer;
    observer.assign(static_cast<CIEObserver::value_type>(observerValue));
    TristimulusMethod method;
    method.assign(static_cast<TristimulusMethod::value_type>(methodValue));
    // The white point is the separate argument, not target.whitePoint, so the two may differ.
    return boost::make_shared<const CanonicalSpectralProjectionSpec>(
        observer, observerParameters, method, target.illuminant, whitePoint);
}

} // namespace lumf::resource
