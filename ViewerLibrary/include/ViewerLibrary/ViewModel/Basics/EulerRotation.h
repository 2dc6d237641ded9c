#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>

namespace Libraries::ViewerLibrary::ViewModel::Basics {

/// Rz(z) * Ry(y) * Rx(x) for angles in degrees, computed in float, stored
/// row by row.
MIRAVEL::mview::Matrix3f rotationFromEulerDegrees(double x, double y, double z);

/// The angles x, y, z in degrees that `rotationFromEulerDegrees` turns into
/// `rotation`; at y = +-90 degrees (gimbal lock) only x - z or x + z is
/// determined, and the angles may differ from those given.
std::array<double, 3> eulerDegreesFromRotation(const MIRAVEL::mview::Matrix3f& rotation);

/// R * v for a matrix stored row by row.
std::array<float, 3> rotate(
    const MIRAVEL::mview::Matrix3f& rotation, const std::array<float, 3>& v);

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
