/*
 * Basic matrix arithmetic on row-by-row storage, where element (i, j) of a 4x4 matrix sits at 4 *
 * i + j.
 */
#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

#include <cmath>

namespace Libraries::ViewerLibrary::View {

// The axis must have unit length and the angle is in radians. A quarter turn about z has c = 0 and
// s = 1, and takes x to y.
Matrix3x3f fromAxisAngle(const Vector3f& axis, float angle)
{
    const float x = axis[0];
    const float y = axis[1];
    const float z = axis[2];
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    return Matrix3x3f::fromRows(
        { x * x * t + c, x * y * t - z * s, x * z * t + y * s, x * y * t + z * s, y * y * t + c,
            y * z * t - x * s, x * z * t - y * s, y * z * t + x * s, z * z * t + c });
}

// With column vectors, b acts first and a second.
Matrix4x4f multiply4x4(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f product {};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < 4; ++k)
                sum += a[4 * i + k] * b[4 * k + j];
            product[4 * i + j] = sum;
        }
    return product;
}

// Reads 16 values and keeps their order.
Matrix4x4f toFloatMatrix4x4(const double* values)
{
    Matrix4x4f result {};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<float>(values[i]);
    return result;
}

} // namespace Libraries::ViewerLibrary::View
