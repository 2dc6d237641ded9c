#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>

namespace MIRAVEL::mview {

/// The matrix that adapts a frame to the colour `xyz` (CIE XYZ) of the
/// light it is lit by: the identity when both switches are off or the
/// colour sum is at most 1e-6; with `adapt` the Bradford adaptation from the
/// light's chromaticity to the white of D65; with `normalize` every element
/// then divided by the colour sum. Scene::computeWhiteBalanceMatrix takes
/// the scene's brightest light.
Matrix3f whiteBalanceMatrix(const std::array<float, 3>& xyz, bool adapt, bool normalize);

} // namespace MIRAVEL::mview
