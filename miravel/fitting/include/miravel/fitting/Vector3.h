#pragma once

#include <cmath>

// Three-float vectors of the lobe code, kept in locals.

namespace MIRAVEL::fitting {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Vector3 operator+(Vector3 a, Vector3 b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
inline Vector3 operator-(Vector3 a, Vector3 b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
inline Vector3 operator*(float s, Vector3 a)
{
    return { s * a.x, s * a.y, s * a.z };
}
inline Vector3 operator/(Vector3 a, float s)
{
    return { a.x / s, a.y / s, a.z / s };
}
/// Summed x, y, z in that order.
inline float dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3 cross(Vector3 a, Vector3 b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
/// A zero-length vector stays zero.
inline Vector3 normalize(Vector3 a)
{
    const float length = std::sqrt(dot(a, a));
    return length > 0.0f ? a / length : a;
}

} // namespace MIRAVEL::fitting
