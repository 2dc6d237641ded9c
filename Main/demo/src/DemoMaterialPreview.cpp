#include "DemoMaterialPreview.h"

#include <lumf/ImageOrigin.h>
#include <miravel/decode/SvbrdfModel.h>
#include <ov/image/Image.h>

#include <array>
#include <cmath>
#include <numbers>

namespace Vistrel::Demo {

namespace {

using Vec3 = std::array<float, 3>;

constexpr double sphereRadiusMM = 25.0;
// The sphere leaves a small margin so that the tile does not touch its
// neighbours in the material list.
constexpr double sphereShareOfImage = 0.92;

struct DirectionalLight {
    Vec3 direction; // towards the light, unit length
    float irradiance;
};

constexpr DirectionalLight lights[] = {
    { { -0.4558f, 0.5471f, 0.7021f }, 2.6f }, // key, upper left
    { { 0.5977f, -0.0996f, 0.7955f }, 0.5f }, // fill, right
};

float dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

/// A world direction in the surface frame (tangent, bitangent, normal).
std::array<float, 3> toSurface(const Vec3& v, const Vec3& t, const Vec3& b, const Vec3& n)
{
    return { dot(v, t), dot(v, b), dot(v, n) };
}

} // namespace

ov::Image<float> renderSpherePreview(const MIRAVEL::brdf::svbrdf& model, std::uint64_t size)
{
    ov::Image<float> image(size, size, 1, 4);
    const double half = 0.5 * double(size);
    const Vec3 view { 0.0f, 0.0f, 1.0f };
    for (std::uint64_t row = 0; row < size; ++row) {
        for (std::uint64_t column = 0; column < size; ++column) {
            // Pixel centres on the unit disc, y up.
            const double x = (double(column) + 0.5 - half) / (half * sphereShareOfImage);
            const double y = (half - double(row) - 0.5) / (half * sphereShareOfImage);
            const double r2 = x * x + y * y;
            if (r2 >= 1.0) {
                for (std::uint64_t c = 0; c < 4; ++c)
                    image(column, row, 0, c) = 0.0f;
                continue;
            }
            const Vec3 n { float(x), float(y), float(std::sqrt(1.0 - r2)) };
            // Longitude and latitude map the texture around the sphere at
            // its true size along the equator.
            const double longitude = std::atan2(x, double(n[2]));
            const double latitude = std::asin(y);
            const Vec3 t { float(std::cos(longitude)), 0.0f, float(-std::sin(longitude)) };
            const Vec3 b = cross(n, t);
            const std::pair<double, double> positionMM { (longitude + std::numbers::pi)
                    * sphereRadiusMM,
                (latitude + 0.5 * std::numbers::pi) * sphereRadiusMM };
            const auto toViewer = toSurface(view, t, b, n);
            std::array<float, 3> colour {};
            for (const DirectionalLight& light : lights) {
                if (dot(light.direction, n) <= 0.0f)
                    continue;
                const auto toLight = toSurface(light.direction, t, b, n);
                // The evaluation already carries the cosine of the light.
                std::array<float, 3> reflected {};
                model.evaluate(reflected.data(), nullptr, 3, toLight.data(), toViewer.data(),
                    positionMM, lumf::ImageOrigin(), 0, true, false, nullptr);
                for (std::size_t c = 0; c < 3; ++c)
                    colour[c] += light.irradiance * reflected[c];
            }
            for (std::uint64_t c = 0; c < 3; ++c)
                image(column, row, 0, c) = colour[c];
            image(column, row, 0, 3) = 1.0f;
        }
    }
    return image;
}

} // namespace Vistrel::Demo
