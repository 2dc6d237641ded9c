/*
 * Converts sample points between spherical angles and parabolic map coordinates, where theta 0
 * lies at (0.5, 0.5) and theta π/2 on the circle of radius 0.5 around it.
 * convertPointRepresentation checks both codes, then picks a direction or copies.
 */
#include <miravel/utils/ParabolicMap.h>
#include <miravel/utils/UtilsError.h>

#include "FullTurn.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::utils {

namespace {

using Sample = ScatteredDataInterpolator::Sample;

Sample sphericalToParabolic(const Sample& angles)
{
    const double theta = angles.u;
    const double phi = angles.v;
    // Equals tan(theta / 2): theta π/2 with phi 0 gives radius 1 and the point (1, 0.5).
    const double radius = std::sin(theta) / (1.0 + std::cos(theta));
    return { static_cast<float>(0.5 + 0.5 * std::cos(phi) * radius),
        static_cast<float>(0.5 + 0.5 * std::sin(phi) * radius) };
}

bool isRepresentation(int code)
{
    return code == parabolicPoints || code == sphericalPoints;
}

} // namespace

SphericalAngles parabolicToSpherical(float u, float v)
{
    const float a = 2.0f * (u - 0.5f);
    const float b = 2.0f * (v - 0.5f);
    const float c = a * a + b * b + 1.0f;
    // Rounding could push z just past 1 in magnitude, where acos returns NaN.
    const float z = std::clamp((1.0f - a * a - b * b) / c, -1.0f, 1.0f);
    float phi = std::atan2(2.0f * b / c, 2.0f * a / c);
    if (phi < 0.0f)
        phi += twoPi;
    return { std::acos(z), phi };
}

void convertPointRepresentation(
    const std::vector<Sample>& points, int from, std::vector<Sample>& out, int to)
{
    if (!isRepresentation(from) || !isRepresentation(to))
        throw UtilsErrorOf<std::invalid_argument>("Invalid point representation");
    // Built apart from out, so the caller may pass the same vector as input and output.
    std::vector<Sample> converted;
    converted.reserve(points.size());
    for (const Sample& point : points) {
        if (from == to) {
            converted.push_back(point);
        } else if (from == parabolicPoints) {
            const SphericalAngles angles = parabolicToSpherical(point.u, point.v);
            converted.push_back({ angles.theta, angles.phi });
        } else {
            converted.push_back(sphericalToParabolic(point));
        }
    }
    out = std::move(converted);
}

} // namespace MIRAVEL::utils
