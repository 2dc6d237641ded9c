/*
 * Converts between a latitude-longitude picture and the six faces of a cube map, with z as the
 * polar axis. fillCubeFace turns each face texel into a direction and samples the picture there;
 * fillLatLongFromCube goes the other way and finds, for each picture texel, the face its direction
 * hits. Both measure phi from x towards y and theta down from +z, so changing the convention in
 * one alone would turn or mirror the picture.
 */
#include <miravel/mview/CubeMapFaces.h>
#include <miravel/mview/SphericalFilter.h>

#include <miravel/utils/GuardedParallelFor.h>
#include <miravel/utils/Texture.h>

#include <ov/base/Error.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

constexpr double kPi = 3.14159265358979323846;

double dotProduct(const Direction3& a, const Direction3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// The face a direction leaves the cube through: the largest component,
/// ties to x before y before z, the odd face for a negative one.
int faceOf(const Direction3& d)
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax >= ay && ax >= az)
        return d[0] < 0 ? 1 : 0;
    if (ay >= az)
        return d[1] < 0 ? 5 : 4;
    return d[2] < 0 ? 3 : 2;
}

} // namespace

const CubeFaceAxes& cubeFaceAxes(int face)
{
    // Faces 0 and 1 look along +x and -x, 2 and 3 along +z and -z, 4 and 5 along +y and -y; faceOf
    // returns the same numbers, so the two must change together. In each row the third vector is
    // the cross product of the first two, the formula by which fillCubeFace gets right from
    // forward and up.
    static const CubeFaceAxes kFaces[6] = {
        { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },
        { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 0, 0, 1 }, { 0, -1, 0 }, { 1, 0, 0 } },
        { { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },
        { { 0, -1, 0 }, { 0, 0, 1 }, { -1, 0, 0 } },
    };
    if (face < 0 || face > 5)
        throw ov::ErrorOf<std::out_of_range>("Cube face out of range");
    return kFaces[face];
}

void fillCubeFace(utils::Texture<float>& face, const Direction3& forward, const Direction3& up,
    const utils::Texture<float>& source)
{
    const Direction3 right { forward[1] * up[2] - forward[2] * up[1],
        forward[2] * up[0] - forward[0] * up[2], forward[0] * up[1] - forward[1] * up[0] };
    const std::uint64_t width = face.getWidth();
    const std::uint64_t height = face.getHeight();
    const double sourceWidth = double(source.getWidth());
    const double sourceHeight = double(source.getHeight());
    for (std::uint64_t o = 0; o < height; ++o)
        for (std::uint64_t i = 0; i < width; ++i) {
            // Texel centres spread over -1 to 1, and b falls as o grows, so row 0 lies at the up
            // edge. With width 4, i = 0 gives a = -0.75 and i = 3 gives 0.75.
            const double a = 2 * (double(i) + 0.5) / double(width) - 1;
            const double b = 1 - 2 * (double(o) + 0.5) / double(height);
            Direction3 d;
            for (int k = 0; k < 3; ++k)
                d[std::size_t(k)]
                    = forward[std::size_t(k)] + a * right[std::size_t(k)] + b * up[std::size_t(k)];
            const double length = std::sqrt(dotProduct(d, d));
            if (length > 0)
                for (double& component : d)
                    component /= length;
            // Rounding can leave the z of a unit vector just past 1, where acos would return NaN.
            const double theta = std::acos(std::clamp(d[2], -1.0, 1.0));
            double phi = std::atan2(d[1], d[0]);
            if (phi < 0)
                phi += 2 * kPi;
            // Taking off 0.5 makes whole numbers fall on texel centres: with 8 columns, phi = pi
            // gives 3.5, halfway between columns 3 and 4.
            source.sampleBilinear(float(sourceWidth * phi / (2 * kPi) - 0.5),
                float(sourceHeight * theta / kPi - 0.5), face.texel(i, o, 0), true, false,
                face.getChannels(), 0);
        }
}

void fillLatLongFromCube(
    utils::Texture<float>& target, const std::array<const utils::Texture<float>*, 6>& faces)
{
    for (const utils::Texture<float>* face : faces)
        if (face == nullptr || face->getChannels() != target.getChannels()
            || face->getElementCount() == 0)
            throw ov::ErrorOf<std::invalid_argument>(
                "Fill Lat-Long from Cube: every face needs pixels and the target's channel count");
    const std::uint64_t width = target.getWidth();
    const std::uint64_t height = target.getHeight();
    // Rows can run in parallel because each one writes only its own texels and the faces are only
    // read.
    utils::guardedParallelFor(
        std::int64_t(height), "Fill Lat-Long from Cube", 1, [&](std::int64_t row, int) {
            const double theta = kPi * (double(row) + 0.5) / double(height);
            for (std::uint64_t column = 0; column < width; ++column) {
                const double phi = 2 * kPi * (double(column) + 0.5) / double(width);
                const Direction3 d { std::sin(theta) * std::cos(phi),
                    std::sin(theta) * std::sin(phi), std::cos(theta) };
                const int index = faceOf(d);
                const CubeFaceAxes& axes = cubeFaceAxes(index);
                const double f = dotProduct(d, axes.forward);
                const double r = dotProduct(d, axes.right);
                const double u = dotProduct(d, axes.up);
                const utils::Texture<float>& face = *faces[std::size_t(index)];
                // f is the largest component and positive on the chosen face, so r / f and u / f
                // stay within -1 to 1. For d = (0.8, 0.6, 0) on face 0, r = -0.6 and r / f =
                // -0.75, which lands at 0.125 of the face width.
                sampleLatLongBilinear(face, double(face.getWidth()) * (r / f * 0.5 + 0.5),
                    (0.5 - u / f * 0.5) * double(face.getHeight()), false, false,
                    target.texel(column, std::uint64_t(row), 0));
            }
        });
}

} // namespace MIRAVEL::mview
