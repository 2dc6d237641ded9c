#pragma once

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

} // namespace MIRAVEL::mview
