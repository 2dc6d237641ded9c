#include "Demo/DemoData.h"

#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Vistrel::Demo {

namespace {

using Colour = std::array<double, 3>;

constexpr std::uint64_t width = 512;
constexpr std::uint64_t height = 256;

constexpr Colour horizon { 1.05, 1.00, 0.92 };
constexpr Colour zenith { 0.18, 0.34, 0.80 };
constexpr Colour ground { 0.16, 0.14, 0.11 };
constexpr Colour sun { 400.0, 380.0, 340.0 };
constexpr double sunElevation = 40.0 * std::numbers::pi / 180.0;
constexpr double sunAzimuth = 60.0 * std::numbers::pi / 180.0;
constexpr double sunRadius = 1.5 * std::numbers::pi / 180.0;

Colour mix(const Colour& a, const Colour& b, double t)
{
    return { a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t };
}

/// Radiance seen towards elevation `elevation` and azimuth `azimuth` (z up).
Colour skyRadiance(double elevation, double azimuth)
{
    if (elevation < 0.0) {
        // The ground darkens a little away from the horizon, which keeps the
        // horizon line readable in reflections.
        return mix(ground, { 0.08, 0.07, 0.06 }, std::min(1.0, -elevation / 0.6));
    }
    Colour colour = mix(horizon, zenith, std::sqrt(elevation / (0.5 * std::numbers::pi)));
    const double cosAngle = std::sin(elevation) * std::sin(sunElevation)
        + std::cos(elevation) * std::cos(sunElevation) * std::cos(azimuth - sunAzimuth);
    const double angle = std::acos(std::clamp(cosAngle, -1.0, 1.0));
    if (angle < sunRadius)
        colour = sun;
    else
        colour = mix(colour, { 3.0, 2.8, 2.4 }, std::exp(-(angle - sunRadius) / 0.08) * 0.5);
    return colour;
}

} // namespace

void writeSky(const std::filesystem::path& path)
{
    // Row 0 looks at the zenith, column 0 at azimuth 0, as environment
    // pictures are laid out; each pixel takes the mean of 4 x 4 samples so
    // the sun disc's edge is not stair-stepped.
    constexpr int samples = 4;
    ov::Image<Imath::half> picture(width, height, 1, 3);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x) {
            Colour sum {};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const double v = (double(y) + (sy + 0.5) / samples) / double(height);
                    const double u = (double(x) + (sx + 0.5) / samples) / double(width);
                    const Colour c
                        = skyRadiance(std::numbers::pi * (0.5 - v), 2.0 * std::numbers::pi * u);
                    for (int i = 0; i < 3; ++i)
                        sum[std::size_t(i)] += c[std::size_t(i)];
                }
            for (std::uint64_t c = 0; c < 3; ++c)
                picture(x, y, 0, c) = Imath::half(float(sum[c] / (samples * samples)));
        }
    if (!ov::writeImage(picture, path, ov::ImageFormat::Exr))
        throw std::runtime_error("Cannot write the demo sky " + path.string());
}

} // namespace Vistrel::Demo
