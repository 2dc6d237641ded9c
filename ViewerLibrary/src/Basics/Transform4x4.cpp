/*
 * Builds 4x4 transforms stored row by row for column vectors, so a translation sits in elements 3,
 * 7 and 11. They are meant to be chained with multiply4x4.
 */
#include <ViewerLibrary/View/Basics/Transform4x4.h>

#include <cmath>

namespace Libraries::ViewerLibrary::View {

Matrix4x4f identity4x4()
{
    return scale4x4(1.0f, 1.0f, 1.0f);
}

Matrix4x4f scale4x4(float x, float y, float z)
{
    Matrix4x4f m {};
    m[0] = x;
    m[5] = y;
    m[10] = z;
    m[15] = 1.0f;
    return m;
}

Matrix4x4f translation4x4(const Vector3f& offset)
{
    Matrix4x4f m = identity4x4();
    m[3] = offset[0];
    m[7] = offset[1];
    m[11] = offset[2];
    return m;
}

Matrix4x4f rotation4x4(const Vector3f& axis, float angle)
{
    const Matrix3x3f r = fromAxisAngle(axis, angle);
    Matrix4x4f m = identity4x4();
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            m[4 * i + j] = r(i, j);
    return m;
}

// Normalizes both arguments in place, so callers pass copies of vectors they still need.
Matrix4x4f rotationFromTo(Vector3f& from, Vector3f& to)
{
    from.normalize();
    to.normalize();
    const float cosine = ov::dot(from, to);
    // Here the cross product is too short for a reliable axis. The check also keeps a cosine
    // rounded past 1 away from acos.
    if (std::abs(std::abs(static_cast<double>(cosine)) - 1.0) < 1e-5)
        return identity4x4();
    Vector3f axis = ov::cross(from, to);
    axis.normalize();
    const float angle = std::acos(cosine);
    if (angle < 1e-5f)
        return identity4x4();
    return rotation4x4(axis, angle);
}

// For a pure rotation the transpose is also the inverse.
Matrix4x4f transposed4x4(const Matrix4x4f& m)
{
    Matrix4x4f t {};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            t[4 * j + i] = m[4 * i + j];
    return t;
}

} // namespace Libraries::ViewerLibrary::View
