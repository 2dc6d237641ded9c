#pragma once

#include <array>

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace MIRAVEL::mview {

using Direction3 = std::array<double, 3>;

/// A cube face's viewing frame in the lat-long picture frame; right is
/// forward x up, and face row 0 lies toward up.
struct CubeFaceAxes {
    Direction3 forward;
    Direction3 up;
    Direction3 right;
};

/// Faces in GL order (+x, -x, +y, -y, +z, -z of GL), whose direction
/// (x, y, z) is the picture-frame direction (x, z, y).
const CubeFaceAxes& cubeFaceAxes(int face);

/// Fills every pixel of the caller-sized `face` with the lat-long `source`
/// read bilinearly (azimuth wrapped, polar angle clamped) along the pixel's
/// direction.
void fillCubeFace(utils::Texture<float>& face, const Direction3& forward, const Direction3& up,
    const utils::Texture<float>& source);

/// Fills the caller-sized lat-long `target` from six faces in GL order,
/// each pixel from the face of its direction's largest component (ties: x,
/// then y, then z). Rows run on OpenMP workers; a failed row throws
/// ov::ErrorOf<std::runtime_error> "Fill Lat-Long from Cube: <texts>".
void fillLatLongFromCube(
    utils::Texture<float>& target, const std::array<const utils::Texture<float>*, 6>& faces);

} // namespace MIRAVEL::mview
