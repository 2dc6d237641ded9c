#pragma once

#include <lumf/resource/ColorSpecEnumerations.h>

namespace MIRAVEL::mview {
class Scene;
}

namespace Libraries::ViewerLibrary::View::Rendering {

/// Gives the scene's light 0, when it is a point light, the colour of the
/// illuminant's white point: the scene's point-light colour data becomes
/// sRGB with D65 white (with the illuminant's spectrum when it has one) and
/// the light's colour the white point's XYZ (Y = 1) in that space; a white
/// point with y below 1e-6 keeps the colour, padded to three values with
/// 1.0. False, changing nothing, without a point light 0. Throws
/// std::runtime_error "Unknown illuminant <name>" for an illuminant without
/// a white point, after the colour data was replaced.
bool applyIlluminantToPointLight(
    MIRAVEL::mview::Scene& scene, const lumf::resource::Illuminant& illuminant);

} // namespace Libraries::ViewerLibrary::View::Rendering
