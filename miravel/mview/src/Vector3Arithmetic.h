#pragma once

#include <array>

namespace MIRAVEL::mview::detail {

/// The products of the three-float vectors in which the renderer keeps
/// positions, directions and normals.
inline float dot(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline std::array<float, 3> cross(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

} // namespace MIRAVEL::mview::detail
