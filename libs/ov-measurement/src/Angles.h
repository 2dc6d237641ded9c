#pragma once

#include <ov/measurement/geometry/SampleSource.h>

#include <cmath>
#include <numbers>

namespace ov::measurement::geometry {

inline double degreesToRadians(double degrees)
{
    return degrees / 180.0 * std::numbers::pi;
}

inline double radiansToDegrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

/// The polar angle of a direction in degrees: fmod(acos(z) * 180 / pi, 360);
/// no clamping, so |z| > 1 gives NaN.
inline double polarAngleDegrees(const Direction& direction)
{
    return std::fmod(radiansToDegrees(std::acos(direction[2])), 360.0);
}

/// (sin theta cos phi, sin theta sin phi, cos theta); angles in degrees.
inline Direction directionFromPolarAngles(double thetaDegrees, double phiDegrees)
{
    const double theta = degreesToRadians(thetaDegrees);
    const double phi = degreesToRadians(phiDegrees);
    return { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta) };
}

/// cos 0.1 degree: the tolerance of directions that a text or an angle names.
inline double cosineOfTenthDegree()
{
    static const double value = std::cos(degreesToRadians(0.1));
    return value;
}

} // namespace ov::measurement::geometry
