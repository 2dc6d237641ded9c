#pragma once

#include <ov/image/ImageFwd.h>

#include <cstddef>

// Lobe-width and rotation textures in the forms the texture decoders want:
// a mean width with a signed anisotropy, and the rotation as a unit vector.

namespace MIRAVEL::brdf::conversion {

/// The semantics a conversion can make: "Lobes" and "AnisoRotation".
bool isWidthOrRotation(int semantic);

/// The conversion of every anisotropic model with two widths (target 1
/// only): semantic "Lobes" to (sqrt(a_x a_y), signed anisotropy), semantic
/// "AnisoRotation" to (cos 2phi, sin 2phi). False, with `out` untouched, for
/// an isotropic model, another target or semantic, or a source whose
/// dimensions differ from (width, height, depth, 2 or 1).
bool convertWidthTexture(bool anisotropic, int target, int semantic, ov::Image<float>& out,
    std::size_t width, std::size_t height, std::size_t depth, const ov::Image<float>* source);

/// The conversion of the three-parameter (covariance) Ward models:
/// "Lobes" to the principal widths, "AnisoRotation" to the major axis as a
/// unit vector (target 1) or an angle in (-pi/2, pi/2] (other targets).
/// Without a lobe texture every texel has the covariance (1, 1, 1).
bool convertCovarianceTexture(int target, int semantic, ov::Image<float>& out, std::size_t width,
    std::size_t height, std::size_t depth, const ov::Image<float>* source,
    const ov::Image<float>* lobeSource);

} // namespace MIRAVEL::brdf::conversion
