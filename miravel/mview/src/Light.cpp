/*
 * Computes the three-channel light that reaches a surface point, weighted by the cosine between
 * the normal and the direction to the light. The Light base gives black, and so do the derived
 * lights for a colour without exactly three components, because scaled() indexes three of them.
 */
#include <miravel/mview/Light.h>
#include <miravel/mview/Matrix3.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::mview {

namespace {

std::array<double, 3> scaled(const std::vector<float>& color, double factor)
{
    return { color[0] * factor, color[1] * factor, color[2] * factor };
}

} // namespace

std::array<double, 3> Light::irradiance(const Vec3f&, const Vec3f&, bool) const
{
    return { 0.0, 0.0, 0.0 };
}

std::array<double, 3> PointLight::irradiance(
    const Vec3f& at, const Vec3f& normal, bool attenuate) const
{
    if (color.size() != 3)
        return { 0.0, 0.0, 0.0 };
    double toLight[3];
    double squaredDistance = 0.0;
    for (int i = 0; i < 3; ++i) {
        toLight[i] = double(position[std::size_t(i)]) - double(at[std::size_t(i)]);
        squaredDistance += toLight[i] * toLight[i];
    }
    const double distance = std::sqrt(squaredDistance);
    double cosine = 0.0;
    // At distance zero the cosine stays 0, so the method returns before it could divide by
    // squaredDistance.
    for (int i = 0; i < 3; ++i)
        cosine += double(normal[std::size_t(i)]) * (distance > 0 ? toLight[i] / distance : 0.0);
    if (cosine <= 0)
        return { 0.0, 0.0, 0.0 };
    if (!attenuate)
        return scaled(color, cosine);
    // Far away the radius formula approaches the inverse square. At distance 4, radius 3 gives 2 *
    // (1 - 0.8) / 9 = 0.044, radius 0 gives 1 / 16 = 0.0625.
    const double squaredRadius = double(radius) * double(radius);
    const double factor = squaredRadius == 0
        ? 1.0 / squaredDistance
        : 2.0 * (1.0 - std::sqrt(squaredDistance / (squaredDistance + squaredRadius)))
            / squaredRadius;
    return scaled(color, factor * cosine);
}

std::array<double, 3> DirectionalLight::irradiance(const Vec3f&, const Vec3f& normal, bool) const
{
    if (color.size() != 3)
        return { 0.0, 0.0, 0.0 };
    // The direction is used without negation, so it points towards the light.
    const float cosine
        = direction[0] * normal[0] + direction[1] * normal[1] + direction[2] * normal[2];
    return scaled(color, std::max(0.0, double(cosine)));
}

Vec3f normalized3(const Vec3f& v)
{
    return normalized(v);
}

} // namespace MIRAVEL::mview
