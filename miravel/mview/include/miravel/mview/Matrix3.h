#pragma once

#include <ov/base/MatrixT.h>

#include <array>

namespace MIRAVEL::mview {

/// A 3 x 3 float matrix, row-major: element (row, column) at 3 * row +
/// column. The renderer multiplies row vectors by it (v * M).
using Matrix3f = std::array<float, 9>;

/// The identity.
constexpr Matrix3f identityMatrix3f()
{
    return { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
}

/// a * b.
Matrix3f multiply(const Matrix3f& a, const Matrix3f& b);
/// The inverse from the adjugate; the zero matrix when |determinant| <= 2^-23.
Matrix3f inverse(const Matrix3f& m);
Matrix3f transpose(const Matrix3f& m);

/// `v` scaled to length 1 (ov::MatrixT::normalize); the zero vector stays.
template <typename T> std::array<T, 3> normalized(const std::array<T, 3>& v)
{
    ov::MatrixT<T, 3, 1> vector { v[0], v[1], v[2] };
    vector.normalize();
    return { vector[0], vector[1], vector[2] };
}

} // namespace MIRAVEL::mview
